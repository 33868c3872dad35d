// The report window, alerts and the answers of modal dialogs.
#include "HostState.hpp"

namespace HostImpl {

void AppendReport(const std::string& text)
{
    // The text is stored before the sink runs, so a sink that reads the report finds the new text
    // in it.
    HostState& state = State();
    state.report += text;
    if (state.reportSink) state.reportSink(text);
}

void RecordAlert(const Host::Alert& alert)
{
    HostState& state = State();
    state.alerts.push_back(alert);
    if (state.alertSink) state.alertSink(alert);
}

}  // namespace HostImpl

namespace Host {

std::string GetReportText() { return HostImpl::State().report; }

// Clears the text only; the sink stays set.
void ClearReport() { HostImpl::State().report.clear(); }

// An empty function turns forwarding off. Text reported earlier is not replayed to a new sink.
void SetReportSink(std::function<void(const std::string&)> sink) { HostImpl::State().reportSink = std::move(sink); }

std::vector<Alert> GetAlerts() { return HostImpl::State().alerts; }

void SetAlertSink(std::function<void(const Alert&)> sink) { HostImpl::State().alertSink = std::move(sink); }

void QueueDialogAnswer(Int32 answer) { HostImpl::State().dialogAnswers.push_back({answer, false, {}}); }

std::vector<short> GetInvokedDialogs() { return HostImpl::State().invokedDialogs; }

}  // namespace Host
