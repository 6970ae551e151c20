/*
 * Builds the address dialog by hand: two radio choices in one group, three labelled address fields
 * and Apply, positioned from the constants below rather than by a Qt layout. The constructor wires
 * the clicks: choosing DHCP restores the presets and relays out, choosing static only relays out,
 * and Apply reads the fields and hands them, with the credentials, to the address change. The
 * dialog closes only when the change answers zero; any other answer shows a warning and keeps it
 * open.
 */
#include "address/gui/AddressDialog.h"

#include "app/Ipv4Text.h"
#include "app/StringCatalogue.h"
#include "cgi/UserCredentials.h"
#include "controls/IpAddressEdit.h"
#include "controls/MessageBox.h"
#include "controls/QtText.h"
#include "controls/SkinButton.h"
#include "devices/DeviceListOwner.h"

#include <QLabel>
#include <algorithm>

namespace quillon {
namespace {

constexpr int kApplyId = 1002;
constexpr int kDynamicId = 1021;
constexpr int kStaticId = 1022;
constexpr int kStartLabelId = 609;
constexpr int kNetmaskLabelId = 610;
constexpr int kGatewayLabelId = 611;
constexpr int kWarningTitleId = 564;
constexpr int kChoiceGroup = 1;

constexpr int kMargin = 24;
constexpr int kChoiceTop = 22;
constexpr int kChoicePitch = 30;
constexpr int kFieldIndent = 22; // the fields sit under the Static choice they belong to
// 22 + 2 * 30 + 8 = 90: the first field row starts a little below the Static choice's row.
constexpr int kFieldsTop = kChoiceTop + 2 * kChoicePitch + 8;
constexpr int kFieldPitch = 32;
constexpr int kLabelGap = 12;
constexpr int kApplyGap = 14;
constexpr int kApplyWidth = 109;
constexpr int kApplyHeight = 26;
constexpr int kMinimumWidth = 300;

// adjustSize gives the label the width of its text, which LayOut needs to find the widest label.
QLabel* FieldLabel(int textId, QWidget* parent)
{
    auto* label = new QLabel(ToQString(LoadUiString(textId)), parent);
    label->adjustSize();
    return label;
}

} // namespace

AddressDialog::AddressDialog(DeviceListOwner& owner, AddressChange& change,
                             const UserCredentials& credentials, std::string adapterText, QWidget* parent)
    : SkinDialog(kTemplateId, parent), m_owner(owner), m_change(change), m_credentials(credentials),
      m_adapterText(std::move(adapterText)),
      m_dynamic(new SkinButton(kDynamicId, SkinButton::Kind::Radio, this)),
      m_static(new SkinButton(kStaticId, SkinButton::Kind::Radio, this)),
      m_startLabel(FieldLabel(kStartLabelId, this)), m_netmaskLabel(FieldLabel(kNetmaskLabelId, this)),
      m_gatewayLabel(FieldLabel(kGatewayLabelId, this)), m_start(new IpAddressEdit(this)),
      m_netmask(new IpAddressEdit(this)), m_gateway(new IpAddressEdit(this)),
      m_apply(new SkinButton(kApplyId, SkinButton::Kind::Push, this))
{
    m_dynamic->SetGroup(kChoiceGroup);
    m_static->SetGroup(kChoiceGroup);
    AddRadioButton(m_dynamic);
    AddRadioButton(m_static);
    // The dialog opens with DHCP chosen, so the first LayOut hides the fields.
    m_dynamic->setChecked(true);
    m_start->SetAccessibleLabel(m_startLabel->text());
    m_netmask->SetAccessibleLabel(m_netmaskLabel->text());
    m_gateway->SetAccessibleLabel(m_gatewayLabel->text());
    m_apply->Configure(kApplyWidth, kApplyHeight);

    // Going back to DHCP resets the fields to the presets, so static values typed earlier are
    // dropped.
    connect(m_dynamic, &SkinButton::clicked, this, [this] {
        Preset();
        LayOut();
    });
    connect(m_static, &SkinButton::clicked, this, &AddressDialog::LayOut);
    connect(m_apply, &SkinButton::clicked, this, &AddressDialog::Apply);
    // The constructor presets and lays out once, so every opening starts from the presets in the
    // short shape.
    Preset();
    LayOut();
}

void AddressDialog::Preset()
{
    m_start->SetText(ToQString(FormatAddress(AddressPreset::Start)));
    m_netmask->SetText(ToQString(FormatAddress(AddressPreset::Netmask)));
    m_gateway->SetText(ToQString(FormatAddress(AddressPreset::Gateway)));
}

void AddressDialog::LayOut()
{
    const bool fixed = m_static->isChecked();
    m_dynamic->move(kMargin, kChoiceTop);
    m_static->move(kMargin, kChoiceTop + kChoicePitch);
    // The dialog's right edge starts at the wider of the two choices and grows only for visible
    // fields.
    int right = std::max(m_dynamic->geometry().right(), m_static->geometry().right());

    // The fields in one column, right of the widest label.
    const std::pair<QLabel*, IpAddressEdit*> rows[] = {
        {m_startLabel, m_start}, {m_netmaskLabel, m_netmask}, {m_gatewayLabel, m_gateway}};
    int labelWidth = 0;
    for (const auto& [label, field] : rows)
        labelWidth = std::max(labelWidth, label->width());
    // With a widest label of 80 px, the fields start at 24 + 22 + 80 + 12 = 138.
    const int fieldLeft = kMargin + kFieldIndent + labelWidth + kLabelGap;
    int top = kFieldsTop;
    for (const auto& [label, field] : rows) {
        // Centres the label on its field: a 24 px field and a 16 px label put the label 4 px below
        // the row top.
        label->move(kMargin + kFieldIndent, top + (field->height() - label->height()) / 2);
        field->move(fieldLeft, top);
        // Hidden rows are still positioned, so switching to static only needs them shown.
        label->setVisible(fixed);
        field->setVisible(fixed);
        top += kFieldPitch;
    }
    if (fixed)
        right = std::max(right, fieldLeft + m_start->width());

    const int width = std::max(kMinimumWidth, right + kMargin);
    // With fields, top is 90 + 3 * 32 = 186 after the loop; the unused pitch below the last field
    // is taken back, so a 24 px field puts Apply at 186 + 14 - 8 = 192. With DHCP, Apply takes the
    // first field row's place at 90.
    const int applyTop = fixed ? top + kApplyGap - (kFieldPitch - m_start->height()) : kFieldsTop;
    // Apply is centred in a width of at least 300 px.
    m_apply->move((width - m_apply->width()) / 2, applyTop);
    setFixedSize(width, applyTop + m_apply->height() + kMargin);
}

AddressChangeFields AddressDialog::ReadFields() const
{
    // The entry keeps each part within 0 to 255, so its text always reads as an address.
    const auto read = [](const IpAddressEdit* field) {
        return ParseAddress(ToUtf8(field->Text())).value_or(0);
    };
    AddressChangeFields fields;
    fields.adapterText = m_adapterText;
    fields.dynamic = m_dynamic->isChecked();
    fields.start = read(m_start);
    fields.netmask = read(m_netmask);
    fields.gateway = read(m_gateway);
    return fields;
}

void AddressDialog::Apply()
{
    // The credentials are read anew at each Apply.
    const auto [account, password] = m_credentials.Get();
    const int warning = m_change.Apply(m_owner, ReadFields(), {account, password});
    // A positive answer goes to ShowWarning and the dialog stays open for the user to correct the
    // fields.
    if (warning > 0) {
        ShowWarning(warning, this);
        return;
    }
    if (warning < 0) { // a text too long for the datagram: no string of its own
        MessageBox refused(ToQString(m_change.RefusalText()), ToQString(LoadUiString(kWarningTitleId)),
                           MessageBox::Style::Warning, this);
        refused.exec();
        return;
    }
    // Zero ends exec() with Accepted, which lets the task go on to the follow-up.
    accept();
}

} // namespace quillon
