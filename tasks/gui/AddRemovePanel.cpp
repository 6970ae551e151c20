/*
 * Builds a one-row panel of an address field, a digits-only port field and two push buttons,
 * placed left to right. Relocalise reloads the label texts, copies them to the fields' accessible
 * names, sizes the buttons and then calls LayOut, because label widths change with the language.
 * Add runs CheckManualAddition against the owner's current list, stores the port in the shared
 * HttpPortTable, clears both fields and emits AddRequested. Remove clears the fields and emits
 * RemoveRequested with no checks. Both signals carry the address that was read before the fields
 * were cleared.
 */
#include "tasks/gui/AddRemovePanel.h"

#include "app/StringCatalogue.h"
#include "cgi/HttpPortTable.h"
#include "controls/IpAddressEdit.h"
#include "controls/MessageBox.h"
#include "controls/QtText.h"
#include "controls/Skin.h"
#include "controls/SkinButton.h"
#include "devices/DeviceListOwner.h"
#include "tasks/ManualDevices.h"

#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace quillon {
namespace {

// The two label ids go to LoadUiString, and the two button ids go to the SkinButton constructors.
constexpr int kAddressLabelId = 612;
constexpr int kPortLabelId = 568;
constexpr int kAddId = 1026;
constexpr int kRemoveId = 1027;
// Pixel metrics shared by LayOut and sizeHint: the left margin, the gap after a label, the gap
// after a control, the row's top and the row's height.
constexpr int kLeft = 5;
constexpr int kLabelGap = 6;
constexpr int kControlGap = 14;
constexpr int kRowTop = 9;
constexpr int kRowHeight = 26;

} // namespace

AddRemovePanel::AddRemovePanel(const DeviceListOwner& owner, HttpPortTable& ports, QWidget* parent)
    : QWidget(parent), m_owner(owner), m_ports(ports), m_addressLabel(new QLabel(this)),
      m_address(new IpAddressEdit(this)), m_portLabel(new QLabel(this)), m_port(new QLineEdit(this)),
      m_add(new SkinButton(kAddId, SkinButton::Kind::Push, this)),
      m_remove(new SkinButton(kRemoveId, SkinButton::Kind::Push, this))
{
    setFont(skin::DialogFont());
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, skin::kControlSurface);
    colours.setColor(QPalette::WindowText, skin::kText);
    setPalette(colours);
    // Only ASCII digits pass the validator, or nothing at all, so the field never holds a sign, a
    // space or a letter.
    m_port->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_port));
    m_port->setMaxLength(7);
    m_port->setFixedSize(70, 22);
    m_port->setStyleSheet(QStringLiteral("QLineEdit { background: rgb(214,224,232); color: rgb(68,68,68);"
                                         " border: 1px solid rgb(160,174,188); }"));
    m_address->setAccessibleDescription(QString());
    connect(m_add, &SkinButton::clicked, this, &AddRemovePanel::Add);
    connect(m_remove, &SkinButton::clicked, this, &AddRemovePanel::Remove);
    // Relocalise ends in LayOut, so the constructor places every control once the labels have
    // their text.
    Relocalise();
}

void AddRemovePanel::Relocalise()
{
    m_addressLabel->setText(ToQString(LoadUiString(kAddressLabelId)));
    m_portLabel->setText(ToQString(LoadUiString(kPortLabelId)));
    m_address->SetAccessibleLabel(m_addressLabel->text());
    m_port->setAccessibleName(m_portLabel->text());
    // The button sizes are set before LayOut runs, because LayOut reads the buttons' widths to
    // place them.
    m_add->Configure(109, kRowHeight);
    m_remove->Configure(109, kRowHeight);
    LayOut();
}

void AddRemovePanel::LayOut()
{
    // Each control right of its label, at the label's text width and a gap.
    int x = kLeft;
    // Each label shrinks to its text, and both label and control are centred vertically in the
    // row; for example, a 22-pixel control gets y = 9 + (26 - 22) / 2 = 11.
    const auto place = [&](QLabel* label, QWidget* control) {
        label->adjustSize();
        label->move(x, kRowTop + (kRowHeight - label->height()) / 2);
        x += label->width() + kLabelGap;
        control->move(x, kRowTop + (kRowHeight - control->height()) / 2);
        x += control->width() + kControlGap;
    };
    place(m_addressLabel, m_address);
    place(m_portLabel, m_port);
    // The buttons sit at the row's top without centring, and only kLabelGap separates them.
    m_add->move(x, kRowTop);
    x += m_add->width() + kLabelGap;
    m_remove->move(x, kRowTop);
}

QSize AddRemovePanel::sizeHint() const
{
    // The width reaches the Remove button's right edge plus a margin of kLeft, so it holds only
    // after LayOut has placed that button.
    return {m_remove->geometry().right() + kLeft, 45};
}

void AddRemovePanel::SetFields(const QString& address, const QString& port)
{
    m_address->SetText(address);
    m_port->setText(port);
}

void AddRemovePanel::Add()
{
    // Both fields are read before the check, so on a refusal they keep what the user typed and can
    // be corrected.
    const std::string address = ToUtf8(m_address->Text());
    const std::string port = ToUtf8(m_port->text());
    if (const int warning = CheckManualAddition(address, port, m_owner.List())) {
        ShowWarning(warning, window());
        return;
    }
    // The port is recorded for this address only after every check has passed, and before the
    // fields are cleared.
    m_ports.Set(address, std::stoi(port));
    m_address->Clear();
    m_port->clear();
    emit AddRequested(address);
}

void AddRemovePanel::Remove()
{
    // There is no check here, so an empty address is emitted as it is.
    const std::string address = ToUtf8(m_address->Text());
    m_address->Clear();
    m_port->clear();
    emit RemoveRequested(address);
}

} // namespace quillon
