#pragma once
// The window the user works in: the top band (About, Refresh and the seven task buttons in
// one or two bars, the account and password, the adapter and the search mode, the device
// count) over the device grid with its add/remove panel. It starts every search and every
// task; what it shows of the devices is the core's list, through the grid's model.
#include "app/Clock.h"
#include "devices/DeviceListEvents.h"
#include "tasks/WorkerThreads.h"

#include <QWidget>
#include <array>
#include <string>

class QLineEdit;

namespace quillon {

class AddRemovePanel;
class DeviceGrid;
class PictureButton;
class Session;
class SkinButton;
class SkinComboBox;
class TaskRunner;
class WidgetUiThread;
class WebPageLauncher;

class MainDialog final : public QWidget, private DeviceListObserver
{
    Q_OBJECT
public:
    static constexpr int kBandHeight = 150;

    MainDialog(Session& session, WidgetUiThread& ui, Clock& clock, QWidget* parent = nullptr);
    ~MainDialog() override;

    void StartSearch(bool advanced);
    // Every text again in the current language, the task bars split by its layout number,
    // and a Basic Search.
    void Relocalise();
    // Discovery stopped behind the wait box, the settings file rewritten.
    void CloseMainDialog();

    TaskRunner& Runner() const { return *m_runner; }
    DeviceGrid* Grid() const { return m_grid; }
    AddRemovePanel* Panel() const { return m_panel; }
    SkinButton* TaskButton(int controlId) const;
    SkinComboBox* Adapters() const { return m_adapters; }
    SkinComboBox* SearchMode() const { return m_searchMode; }
    QLineEdit* Account() const { return m_account; }
    QLineEdit* Password() const { return m_password; }
    // The buttons of the first bar (all eight when the bar is not split).
    int FirstBarLength() const { return m_firstBar; }

signals:
    void AboutRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void DeviceCountChanged(int count) override;
    void ListFull() override;
    void FillAdapters();
    void LayOutTaskBars();
    void LayOutBand();
    void OnTaskButton(int controlId);
    void RefreshFromUser();
    void CredentialsEdited();
    void RemoveManualDevices(const std::string& address);

    Session& m_session;
    TaskRunner* m_runner;
    WebPageLauncher* m_web;
    PictureButton* m_about;
    std::array<SkinButton*, 8> m_taskButtons{};
    QLineEdit* m_account;
    QLineEdit* m_password;
    SkinComboBox* m_adapters;
    SkinComboBox* m_searchMode;
    DeviceGrid* m_grid;
    AddRemovePanel* m_panel;
    int m_firstBar = 8;
    DeviceListSubscription m_subscription;
    // The address change's rediscovery watcher, which may search on after its task.
    WorkerThreads m_addressWatchers;
};

} // namespace quillon
