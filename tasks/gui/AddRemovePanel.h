#pragma once
// The panel under the rows for devices beyond the broadcast domain: an address and an HTTP
// port, Add (after its checks, each refusal with its warning) and Remove (no checks; an
// empty address stands for the ticked devices).
#include <QWidget>
#include <string>

class QLabel;
class QLineEdit;

namespace quillon {

class DeviceListOwner;
class HttpPortTable;
class IpAddressEdit;
class SkinButton;

class AddRemovePanel final : public QWidget
{
    Q_OBJECT
public:
    AddRemovePanel(const DeviceListOwner& owner, HttpPortTable& ports, QWidget* parent = nullptr);

    // Captions and labels again in the current language.
    void Relocalise();
    QSize sizeHint() const override;

    // For the pictures and the tests: the fields as the user would fill them.
    void SetFields(const QString& address, const QString& port);
    SkinButton* AddButton() const { return m_add; }
    SkinButton* RemoveButton() const { return m_remove; }

signals:
    void AddRequested(const std::string& address);
    void RemoveRequested(const std::string& address);

private:
    void Add();
    void Remove();
    void LayOut();

    const DeviceListOwner& m_owner;
    HttpPortTable& m_ports;
    QLabel* m_addressLabel;
    IpAddressEdit* m_address;
    QLabel* m_portLabel;
    QLineEdit* m_port;
    SkinButton* m_add;
    SkinButton* m_remove;
};

} // namespace quillon
