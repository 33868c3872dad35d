/*
 * Turns semicolon-separated text into dialog steps and queues such scripts for dialogs that open
 * later. ParseDialogScript cuts the text and hands each part to ParseStep, which picks the step
 * kind from the first word and reads its numbers. Parsing and queueing are separate calls. The
 * queue, the records and the sink live in the shared HostState, where ModalDialog::Invoke uses
 * them.
 */
#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <utility>

#include "HostDialogs.hpp"
#include "HostState.hpp"

namespace Host {

namespace {

bool ReadNumber(std::istringstream& in, Int32* number)
{
    std::string word;
    if (!(in >> word)) return false;
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(word.c_str(), &end, 10);
    // The whole word must be a number, so "12x" fails at the x. The range is that of a 16-bit
    // short, because the dialog code later casts rows, item ids and size changes to short.
    if (end == word.c_str() || *end != '\0' || errno != 0 || value < -32768 || value > 32767) return false;
    *number = static_cast<Int32>(value);
    return true;
}

bool ParseStep(const std::string& text, DialogStep* step)
{
    std::istringstream in(text);
    std::string verb;
    if (!(in >> verb)) return false;
    bool ok = true;
    if (verb == "select") {
        *step = SelectRowStep(0);
        ok = ReadNumber(in, &step->a);
    } else if (verb == "click") {
        *step = ClickStep(0);
        ok = ReadNumber(in, &step->a);
    } else if (verb == "double-click") {
        *step = DoubleClickStep(0);
        ok = ReadNumber(in, &step->a);
    } else if (verb == "resize") {
        *step = ResizeStep(0, 0);
        ok = ReadNumber(in, &step->a) && ReadNumber(in, &step->b);
    } else if (verb == "list-click") {
        *step = ListClickStep(0, 0);
        ok = ReadNumber(in, &step->a) && ReadNumber(in, &step->b);
    } else if (verb == "close") {
        *step = CloseStep();
    } else {
        return false;
    }
    std::string rest;
    // A leftover word fails the step, so "close 3" and "click 1 2" are rejected.
    return ok && !(in >> rest);
}

}  // namespace

void QueueDialogScript(const std::vector<DialogStep>& steps)
{
    HostImpl::DialogAnswer answer;
    answer.scripted = true;
    answer.steps = steps;
    // Scripts are answered in the order queued: Invoke takes from the front.
    HostImpl::State().dialogAnswers.push_back(answer);
}

bool ParseDialogScript(const std::string& text, std::vector<DialogStep>* steps, std::string* error)
{
    steps->clear();
    size_t start = 0;
    for (int number = 1;; ++number) {
        const size_t end = text.find(';', start);
        // Empty parts are parsed too, so empty text fails as step 1 and "close;" fails as step 2.
        const std::string part = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        DialogStep step;
        if (!ParseStep(part, &step)) {
            *error = "dialog step " + std::to_string(number) + " \"" + part +
                     "\": not select N, click N, double-click N, resize DX DY, list-click ROW X or close";
            // Steps parsed before the bad one are dropped, so a caller cannot run half a script.
            steps->clear();
            return false;
        }
        steps->push_back(step);
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}

std::vector<DialogRecord> GetDialogRecords() { return HostImpl::State().dialogRecords; }

void SetDialogSink(std::function<void(const DialogRecord&)> sink) { HostImpl::State().dialogSink = std::move(sink); }

}  // namespace Host
