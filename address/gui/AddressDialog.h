#pragma once
// Dlg_IPSet: the choice between DHCP and static addresses counted up from a start address,
// with the start address, netmask and gateway. Apply hands the fields to the core's address
// change, which checks them, hands out the addresses, marks the devices "Processing" and
// sends the datagrams; the dialog only shows the warning it answers with, or ends with OK.
// Every opening starts from the presets.
#include "address/AddressChange.h"
#include "controls/SkinDialog.h"

#include <string>

class QLabel;

namespace quillon {

class DeviceListOwner;
class IpAddressEdit;
class SkinButton;
class UserCredentials;

class AddressDialog final : public SkinDialog
{
    Q_OBJECT
public:
    static constexpr int kTemplateId = 317;

    // adapterText: the main window's adapter selector as it reads. The change outlives the
    // dialog: after OK its plan is what the follow-up runs.
    AddressDialog(DeviceListOwner& owner, AddressChange& change, const UserCredentials& credentials,
                  std::string adapterText, QWidget* parent = nullptr);

    SkinButton* Dynamic() const { return m_dynamic; }
    SkinButton* Static() const { return m_static; }
    SkinButton* ApplyButton() const { return m_apply; }
    IpAddressEdit* StartField() const { return m_start; }
    IpAddressEdit* NetmaskField() const { return m_netmask; }
    IpAddressEdit* GatewayField() const { return m_gateway; }

private:
    void Preset();
    // Short while DHCP is chosen (the fields hidden, Apply right below the choices), tall
    // with the fields while static addresses are.
    void LayOut();
    void Apply();
    AddressChangeFields ReadFields() const;

    DeviceListOwner& m_owner;
    AddressChange& m_change;
    const UserCredentials& m_credentials;
    const std::string m_adapterText;
    SkinButton* m_dynamic;
    SkinButton* m_static;
    QLabel* m_startLabel;
    QLabel* m_netmaskLabel;
    QLabel* m_gatewayLabel;
    IpAddressEdit* m_start;
    IpAddressEdit* m_netmask;
    IpAddressEdit* m_gateway;
    SkinButton* m_apply;
};

} // namespace quillon
