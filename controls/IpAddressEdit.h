#pragma once
// The skinned four-field address entry. A field left empty reads as 0, so an empty entry
// reads "0.0.0.0"; typing a dot, or a third digit, moves to the next field.
#include <QWidget>
#include <array>

class QLineEdit;

namespace quillon {

class IpAddressEdit final : public QWidget
{
    Q_OBJECT
public:
    explicit IpAddressEdit(QWidget* parent = nullptr);

    QString Text() const;
    void SetText(const QString& address);
    void Clear();
    // The accessible names of the fields: "<name> 1" to "<name> 4".
    void SetAccessibleLabel(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FieldEdited(int field);

    std::array<QLineEdit*, 4> m_fields{};
};

} // namespace quillon
