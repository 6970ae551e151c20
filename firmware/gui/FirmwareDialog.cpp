/*
 * Collects the upload type, ISP type, mode and path for a firmware or ISP upgrade and passes them
 * to ApplyUpgradeChoice on Apply. The scan decides whether the ISP Image entry exists and, through
 * ApplyUploadTypeRule, whether the ISP type list shows. The radio buttons switch the path row
 * between the remembered folder and an empty file field, and SpecificChoiceWarning can refuse the
 * specific mode. The remembered folder is the caller's string, held by reference, so a successful
 * Apply can change it for later openings.
 */
#include "firmware/gui/FirmwareDialog.h"

#include "app/StringCatalogue.h"
#include "controls/MessageBox.h"
#include "controls/QtText.h"
#include "controls/SkinButton.h"
#include "controls/SkinComboBox.h"
#include "firmware/gui/FileChoosers.h"
#include "firmware/gui/PathRow.h"

#include <QLabel>
#include <algorithm>

namespace quillon {
namespace {

using namespace path_layout;

constexpr int kTemplateId = 319;
constexpr int kFirmwareImageText = 1207;
constexpr int kUploadTypeLabel = 618;
constexpr int kIspTypeLabel = 619;
constexpr int kFolderLabel = 615;
constexpr int kFileLabel = 616;
constexpr int kLatestId = 1018;
constexpr int kSpecificId = 1115;
constexpr int kApplyId = 1002;
constexpr int kChoiceGroup = 1;

constexpr int kListHeight = 24;
constexpr int kRowStep = 34;

const char* const kIspImageText = "ISP Image";
const char* const kIspTypeTexts[] = {"ISP Firmware", "ISP Resource", "ISP Hardware"};
const char* const kFirmwareFilter = "Firmware UPG|*.upg||";
const char* const kIspFilter = "ISP|*.bin||";

} // namespace

FirmwareDialog::FirmwareDialog(const UpgradeScan& scan, const std::vector<ScannedDevice>& devices,
                               std::string& rememberedFolder, QWidget* parent)
    : SkinDialog(kTemplateId, parent), m_scan(scan), m_remembered(rememberedFolder),
      m_uploadTypeLabel(new QLabel(ToQString(LoadUiString(kUploadTypeLabel)), this)),
      m_uploadTypes(new SkinComboBox(this)),
      m_ispTypeLabel(new QLabel(ToQString(LoadUiString(kIspTypeLabel)), this)),
      m_ispTypes(new SkinComboBox(this)), m_latest(new SkinButton(kLatestId, SkinButton::Kind::Radio, this)),
      m_specific(new SkinButton(kSpecificId, SkinButton::Kind::Radio, this)), m_path(new PathRow(this)),
      m_apply(new SkinButton(kApplyId, SkinButton::Kind::Push, this))
{
    m_uploadTypes->addItem(ToQString(LoadUiString(kFirmwareImageText)));
    // Without this entry the list has only index 0, so any nonzero index means an ISP image
    // upload.
    if (IspImageOffered(scan, devices))
        m_uploadTypes->addItem(QString::fromLatin1(kIspImageText));
    m_uploadTypes->setCurrentIndex(0);
    m_uploadTypes->setAccessibleName(m_uploadTypeLabel->text());
    for (const char* text : kIspTypeTexts)
        m_ispTypes->addItem(QString::fromLatin1(text));
    m_ispTypes->setAccessibleName(m_ispTypeLabel->text());

    for (SkinButton* choice : {m_latest, m_specific}) {
        choice->SetGroup(kChoiceGroup);
        AddRadioButton(choice); // the radio rule runs before the choice's own handler
    }
    m_latest->setChecked(true);
    m_path->SetLabel(kFolderLabel);
    // The dialog opens in the latest mode, showing the caller's remembered folder.
    m_path->SetPath(ToQString(m_remembered));

    connect(m_uploadTypes, &QComboBox::currentIndexChanged, this, &FirmwareDialog::ApplyUploadTypeRule);
    connect(m_latest, &SkinButton::clicked, this, &FirmwareDialog::LatestChosen);
    connect(m_specific, &SkinButton::clicked, this, &FirmwareDialog::SpecificChosen);
    connect(m_path, &PathRow::BrowseClicked, this, &FirmwareDialog::Browse);
    connect(m_apply, &SkinButton::clicked, this, &FirmwareDialog::Apply);
    LayOut();
    // Runs once here so the ISP list starts shown or hidden as the scan requires, and the path row
    // matches the mode.
    ApplyUploadTypeRule();
}

void FirmwareDialog::LayOut()
{
    int labelColumn = 0;
    // One label column, as wide as the widest of the four labels, so swapping the folder and file
    // labels does not move the field.
    for (const int id : {kUploadTypeLabel, kIspTypeLabel, kFolderLabel, kFileLabel})
        labelColumn = std::max(labelColumn, TextWidthOf(id, *this));
    labelColumn += kLabelGap;

    int y = kMargin;
    for (auto [label, list] :
         {std::pair{m_uploadTypeLabel, m_uploadTypes}, std::pair{m_ispTypeLabel, m_ispTypes}}) {
        label->adjustSize();
        // Labels are centred on the 24-pixel list; a label 16 high sits 4 below the row's top.
        label->move(kMargin, y + (kListHeight - label->height()) / 2);
        list->setGeometry(kMargin + labelColumn, y, kFieldWidth, kListHeight);
        // The ISP row keeps its place whether or not it is visible.
        y += kRowStep;
    }
    y += 4;
    m_latest->move(kMargin, y);
    y += m_latest->height() + 10;
    m_specific->move(kMargin, y);
    y += m_specific->height() + 16;
    m_path->LayOut(labelColumn, kFieldWidth);
    m_path->move(kMargin, y);
    y += m_path->height() + 20;

    const int right = std::max(m_path->geometry().right(), m_latest->geometry().right());
    m_apply->Configure(kButtonWidth, kButtonHeight);
    m_apply->move(right - m_apply->width() + 1, y);
    setFixedSize(right + 1 + kMargin, y + kButtonHeight + kMargin);
}

void FirmwareDialog::ApplyUploadTypeRule()
{
    const bool shown = IspTypeListShown(m_scan, m_uploadTypes->currentIndex());
    m_ispTypeLabel->setVisible(shown);
    m_ispTypes->setVisible(shown);
    // A hidden list reports -1, which Apply passes on as the ISP type.
    m_ispTypes->setCurrentIndex(shown ? 0 : -1);
    // Re-running the mode handler means that in the specific mode the warning is checked again and
    // the path is cleared for the new type.
    if (m_latest->isChecked())
        LatestChosen();
    else
        SpecificChosen();
}

void FirmwareDialog::LatestChosen()
{
    // Returning to latest replaces whatever was typed with the remembered folder.
    m_path->SetLabel(kFolderLabel);
    m_path->SetPath(ToQString(m_remembered));
}

void FirmwareDialog::SpecificChosen()
{
    if (const int warning = SpecificChoiceWarning(m_scan, m_uploadTypes->currentIndex())) {
        ShowWarning(warning, this);
        SelectLatest(); // the path field keeps its text
        return;
    }
    m_path->SetLabel(kFileLabel);
    // The field starts empty so a folder path is never taken as the file.
    m_path->SetPath(QString());
}

void FirmwareDialog::SelectLatest()
{
    // Both buttons and the label are set here without calling LatestChosen, so the typed path
    // survives.
    m_latest->setChecked(true);
    m_specific->setChecked(false);
    m_path->SetLabel(kFolderLabel);
}

void FirmwareDialog::Browse()
{
    const std::string chosen =
        m_latest->isChecked()
            ? ChooseFolder(this)
            : ChooseFile(this, m_uploadTypes->currentIndex() != 0 ? kIspFilter : kFirmwareFilter);
    m_path->SetPath(ToQString(chosen)); // also when cancelled: the field is then empty
}

void FirmwareDialog::Apply()
{
    UpgradeChoice choice;
    choice.uploadType = m_uploadTypes->currentIndex();
    choice.ispType = m_ispTypes->currentIndex(); // -1 while the list is hidden
    choice.latest = m_latest->isChecked();
    choice.path = ToUtf8(m_path->Path());
    // ApplyUpgradeChoice fills m_handover and may update the caller's remembered folder; a warning
    // keeps the dialog open for another try.
    if (const int warning = ApplyUpgradeChoice(m_scan, choice, m_remembered, m_handover)) {
        ShowWarning(warning, this);
        return;
    }
    accept();
}

} // namespace quillon
