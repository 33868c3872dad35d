// Input: the whole input is a project file's text.
// Property, for a text that loads: "Sync all" run again and again never brings back a project
// an earlier run left behind, unless it stopped changing (a value that flips from run to run
// is found as the third project equal to the first); the same runs without the memo of settled
// elements give the same projects; a project written after the runs loads again and is written
// again byte for byte the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "../AddOnProject.hpp"
#include "../FuzzInput.hpp"

namespace {

// The projects after each run until one changes nothing, at most six runs.
std::vector<std::string> RunSyncAll(const std::string& text, bool memo)
{
    std::vector<std::string> projects;
    if (!Fuzz::StartAddOnOnProject(text)) return projects;
    SyncMemo::SetEnabled(memo);
    projects.push_back(Host::SaveProjectText());
    // Chains of rules across elements may take a run each to settle; six runs show a flip.
    for (int run = 0; run < 6; ++run) {
        Fuzz::RunMenu("Sync all");
        const std::string after = Host::SaveProjectText();
        if (after == projects.back()) break;
        for (size_t i = 0; i + 1 < projects.size(); ++i)
            if (projects[i] == after) Fuzz::Fail("a run brought back an earlier project", projects.back(), after);
        projects.push_back(after);
    }
    return projects;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text = Fuzz::Bytes(data, size);
    const std::vector<std::string> plain = RunSyncAll(text, false);
    if (plain.empty()) return 0;
    const std::vector<std::string> memo = RunSyncAll(text, true);
    for (size_t i = 0; i < plain.size() || i < memo.size(); ++i) {
        const std::string& a = i < plain.size() ? plain[i] : plain.back();
        const std::string& b = i < memo.size() ? memo[i] : memo.back();
        if (a != b) Fuzz::Fail("the memo of settled elements changed a run's result", a, b);
    }
    const std::string saved = memo.back();
    std::string error;
    if (!Host::LoadProjectText(saved, "saved", &error)) Fuzz::Fail("the saved project does not load", saved, error);
    if (Host::SaveProjectText() != saved) Fuzz::Fail("the saved project reads back different", saved, Host::SaveProjectText());
    SyncMemo::SetEnabled(true);
    Host::Reset();
    return 0;
}
