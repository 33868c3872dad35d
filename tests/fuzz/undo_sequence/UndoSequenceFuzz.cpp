// Input: a first line whose bytes are commands, then a project file's text.
// Property, for a project that loads: the commands change the project only inside undo steps,
// so as many undos as they took steps give back the loaded project text byte for byte. A
// command byte: the low two bits choose "Sync all", "Sync the selections", "Sum the
// selections" or "Renumber the selections"; the rest chooses the element selected first (none
// for 0), and every dialog is answered as shown.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "../AddOnProject.hpp"
#include "../FuzzInput.hpp"
#include "Host.hpp"

namespace {

const char* const Commands[] = {"Sync all", "Sync the selections", "Sum the selections", "Renumber the selections"};

void SelectByByte(unsigned choice)
{
    std::vector<API_Guid> selection;
    std::vector<API_Guid> elements;
    for (const auto& entry : Host::GetProject().elements) elements.push_back(entry.key);
    if (choice != 0 && !elements.empty()) selection.push_back(elements[(choice - 1) % elements.size()]);
    Host::SetSelection(selection);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input = Fuzz::Bytes(data, size);
    const size_t lineEnd = input.find('\n');
    if (lineEnd == std::string::npos) return 0;
    const std::string commands = input.substr(0, lineEnd).substr(0, 8);
    if (!Fuzz::StartAddOnOnProject(input.substr(lineEnd + 1))) return 0;
    const std::string loaded = Host::SaveProjectText();
    const std::vector<API_Guid> selected = Host::GetSelection();
    for (const char c : commands) {
        const auto byte = static_cast<unsigned char>(c);
        SelectByByte(byte >> 2);
        for (int i = 0; i < 4; ++i) Host::QueueDialogAnswer(1);
        Fuzz::RunMenu(Commands[byte & 3]);
    }
    const size_t steps = Host::GetUndoSteps().size();
    for (size_t i = 0; i < steps; ++i) Host::UndoLastStep();
    // Selecting is no step of the project's history.
    Host::SetSelection(selected);
    const std::string undone = Host::SaveProjectText();
    if (undone != loaded) Fuzz::Fail("undoing every step did not give the project back", loaded, undone);
    Host::Reset();
    return 0;
}
