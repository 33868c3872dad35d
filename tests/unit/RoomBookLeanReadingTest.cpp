// A finishing run copies the requests of an element only while its batch is read, and keeps of
// the values read for walls, slabs, columns, beams and openings only what the calculation looks
// at; on every finishing project, the guide's examples among them, the run writes the same
// project and the same report as one that makes every request at once and keeps all it read.
#include <filesystem>
#include <string>
#include <vector>

#include "AddOnTest.hpp"
#include "Project.hpp"
#include "SyncSettings.hpp"
#include "roombook/RoomBook.hpp"

namespace {

class RoomBookLeanReadingTest : public TestHost::AddOnTest {
protected:
    struct Outcome {
        std::string project;
        std::string report;
    };

    Outcome RunOn(const std::string& path, bool lean)
    {
        TearDown();
        SetUp();
        LoadFile(path);
        UpdatePropertyCache();
        // The settings are read once a process; read before the report starts, both runs report alike.
        GetSyncSettingsInstance(false);
        Host::ClearReport();
        RoomBook(nullptr, GS::Array<API_Guid>(), lean);
        return {Host::SaveProjectText(), Host::GetReportText()};
    }
};

std::vector<std::string> FinishingProjects()
{
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::directory_iterator(TestHost::SourcePath("examples/finishing-guide")))
        if (entry.path().extension() == ".json") paths.push_back(entry.path().string());
    for (const auto& entry : std::filesystem::directory_iterator(TestHost::SourcePath("tests/fixtures"))) {
        if (entry.path().extension() != ".json") continue;
        const std::string text = TestHost::ReadFile(entry.path().string());
        if (text.find("quill_mark_fin") != std::string::npos && text.find("\"Zone\"") != std::string::npos)
            paths.push_back(entry.path().string());
    }
    return paths;
}

TEST_F(RoomBookLeanReadingTest, LeanReadingChangesNothingARunWrites)
{
    const std::vector<std::string> paths = FinishingProjects();
    ASSERT_GT(paths.size(), 20u);
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        const Outcome whole = RunOn(path, false);
        const Outcome lean = RunOn(path, true);
        EXPECT_EQ(lean.report, whole.report);
        EXPECT_EQ(lean.project, whole.project);
    }
}

}  // namespace
