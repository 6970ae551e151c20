/*
 * Saves three pictures of the address dialog over the main window. The first shows the dynamic
 * form as it opens. The second shows the static form after clicking Static and filling the start
 * field. The third paints a warning box over that static picture. The change given to the dialog
 * has an empty callback, so nothing is applied.
 */
#include "AddressShots.h"

#include "Shots.h"
#include "address/AddressChange.h"
#include "address/gui/AddressDialog.h"
#include "app/gui/MainDialog.h"
#include "app/gui/MainFrame.h"
#include "controls/IpAddressEdit.h"
#include "controls/MessageBox.h"
#include "controls/QtText.h"
#include "controls/SkinButton.h"
#include "controls/SkinComboBox.h"
#include "settings/Session.h"

namespace quillon {

void ShowAddressDialog(Shots& shots, MainFrame& frame, Session& session, const QString& suffix)
{
    // For example, base "address-dynamic-" with suffix "en" gives "address-dynamic-en.png".
    const auto name = [&](const char* base) {
        return QString::fromLatin1(base) + suffix + QStringLiteral(".png");
    };
    // Nothing is applied here: the change only gives the dialog its core.
    AddressChange change([] {});
    // The adapter is the one currently chosen in the main dialog's adapter list, converted to
    // UTF-8.
    AddressDialog dialog(session.Owner(), change, session.Credentials(),
                         ToUtf8(frame.Dialog()->Adapters()->currentText()), &frame);
    dialog.show();
    Pause(50);
    shots.SaveOver(frame, dialog, name("address-dynamic-"));

    dialog.Static()->click();
    dialog.StartField()->SetText(QStringLiteral("192.168.1.10"));
    Pause(50);
    // The static picture is kept so the warning below is painted over it instead of over a fresh
    // grab.
    const QPixmap tall = Shots::Over(frame.grab(), dialog);
    shots.Save(tall, name("address-static-"));

    // The warning Apply gives for these fields, over the dialog.
    MessageBox warning(543, 564, MessageBox::Style::Warning, &dialog);
    shots.Save(Shots::Over(tall, warning), name("address-warning-"));
    dialog.hide();
}

} // namespace quillon
