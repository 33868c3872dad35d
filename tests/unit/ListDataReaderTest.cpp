// List data of library parts: decoding component names into rows, the host's descriptor and
// component records and how the project file keeps them, and the reader of "{@listdata:" keys.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "API/ErrorCodes.hpp"
#include "API/ListData.hpp"
#include "AddOnTest.hpp"
#include "Helpers.hpp"
#include "HostCalls.hpp"
#include "ListData.hpp"
#include "ListDataReader.hpp"
#include "Project.hpp"
#include "ReadingDriver.hpp"
#include "Sync.hpp"
#include "SyncSettings.hpp"

namespace {

using TestHost::Dict;

std::string Str(const GS::UniString& text) { return text.ToUtf8(); }

// The thickness key of a building-material index.
std::string ThicknessKey(const char* index)
{
    return std::string("{@listdata:quill_mark_th\x03") + index + "}";
}

using Rows = std::vector<std::pair<std::string, std::string>>;

Rows RowsOf(const ListData::LibElement& element)
{
    Rows rows;
    for (const ListData::RowKey& row : ListData_ListRowKeys(element)) rows.emplace_back(Str(row.first), Str(row.second));
    return rows;
}

struct Component {
    const char* name;
    double quantity;
};

ListData::LibElement Decode(std::initializer_list<Component> components, const char* unit = "kg")
{
    ListData::LibElement element;
    for (const Component& c : components) ListData_Read(element, c.name, unit, c.quantity);
    return element;
}

const ListData::Arm& OnlyArm(const ListData::LibElement& element)
{
    EXPECT_EQ(element.subpos.GetSize(), 1u);
    const ListData::Subpos& subpos = element.subpos.begin()->value;
    EXPECT_EQ(subpos.arm.GetSize(), 1u);
    return subpos.arm.begin()->value;
}

// ---- decoding ----

TEST(ListDataDecodeTest, TextsThatAreNotVersionThreeRowsAddNothing)
{
    const char* const texts[] = {
        "A;10;1;v3%%;A500;;12;1000;4;0;;0;v4%%",  // version 4 wins and reads nothing
        "A;10;1;v2%%;A500;;12;1000;4;0;;0",       // no version
        "A;1;1;v3%%;A500;;12;1000;4;0;;0",        // type codes not of two characters
        "A;100;1;v3%%;A500;;12;1000;4;0;;0",
        "A;99;1;v3%%;A500;;12;1000;4;0;;0",       // unknown type
        "v3%%",                                   // one field
        "A;10;1;v3%%;A500;;12;1000;4;0;",         // rebar: 11 fields
        "A;10;1;x;A500;v3%%;;12;1000;4;0;",       // shifted rebar: 12 fields
        "A;10;1;x;A500;;12;1000;4;0;;0;1",        // rebar without its marker
        "A;10;1;v3%%;A500;;d12;1000;4;0;;0",      // diameter not a number
        "A;10;1;v3%%;A500;;12;nan;4;0;;0",
        "A;10;1;v3%%;A500;;12;1000;;0;;0",        // quantity missing
        "A;20;P;v3%%;;;tk;om;steel;2;ob;I20;6000;",  // rolled steel: 14 fields
        "A;30;M;v3%%;;tk=W;C;Concrete;;many;m3",  // material quantity not a number
        "A;45;P1;v3%%;;;S1;Cage;",                // header: 9 fields
    };
    for (const char* text : texts) {
        const ListData::LibElement element = Decode({{text, 1.0}});
        EXPECT_TRUE(element.subpos.IsEmpty()) << text;
    }
}

TEST(ListDataDecodeTest, RebarRowsMergeByPositionClassAndDiameter)
{
    // Not per metre: the length is not part of the key, so one row; the first length stays.
    ListData::LibElement element = Decode({{"A;10;1;v3%%;A500;;12;1000;4;0;;0", 3.0},
                                           {"A;10;1;v3%%;A500;;12;2500;2;0;;1", 5.0}});
    const ListData::Arm& row = OnlyArm(element);
    EXPECT_EQ(Str(row.key), "10@1@a500@12_@");
    EXPECT_DOUBLE_EQ(row.qty, 6.0);
    EXPECT_DOUBLE_EQ(row.ves, 8.0);
    EXPECT_DOUBLE_EQ(row.dlin, 1.0);
    EXPECT_DOUBLE_EQ(row.ves_t, 0.75);
    EXPECT_EQ(Str(row.naen), "d12 A500  L = 1000 ");
    EXPECT_EQ(Str(row.unit), "kg");
    EXPECT_FALSE(row.aux_flag);

    // Per metre: the length is part of the key; an equal third text adds to its row.
    element = Decode({{"A;10;1;v3%%;A500;;12;1000;4;1;;0", 3.0},
                      {"A;10;1;v3%%;A500;;12;2500;2;1;;0", 5.0},
                      {"A;10;1;v3%%;A500;;12;1000;1;1;;1", 2.0}});
    const ListData::Subpos& subpos = element.subpos.begin()->value;
    ASSERT_EQ(subpos.arm.GetSize(), 2u);
    const ListData::Arm& metre = subpos.arm.Get("10@1@a500@12_@1.000000_@");
    EXPECT_TRUE(metre.pm);
    EXPECT_DOUBLE_EQ(metre.qty, 5.0);
    EXPECT_DOUBLE_EQ(metre.dlin, 2.0);
    EXPECT_EQ(Str(metre.naen), "d12 A500  L = п.м.");
    EXPECT_TRUE(subpos.arm.ContainsKey("10@1@a500@12_@2.500000_@"));

    // The shifted layout reads the same row from fields two further on.
    element = Decode({{"A;10;1;x;y;v3%%;A500;12;1000;4;0;;1", 3.0}});
    const ListData::Arm& shifted = OnlyArm(element);
    EXPECT_EQ(Str(shifted.key), "10@1@a500@12_@");
    EXPECT_DOUBLE_EQ(shifted.qty, 4.0);
    EXPECT_TRUE(shifted.aux_flag);
}

TEST(ListDataDecodeTest, RebarWeightFromTheQuantityOrFromTheSteel)
{
    // Bars of 12 mm, 1 m long, 4 of them: 0.45239 l of steel.
    const double volume = 0.012 * Pi * 0.012 * 0.25 * 4.0;
    struct Case {
        double quantity;
        double weight;
    };
    const Case cases[] = {
        {0.0, volume * 7850.0},                 // no quantity
        {-1.0, volume * 7850.0},
        {1000.0 * volume * 1.005, volume * 7850.0},  // the volume in litres, within one per cent
        {1000.0 * volume * 1.02, 1000.0 * volume * 1.02},  // further off: a weight of its own
        {3.5, 3.5},
    };
    for (const Case& c : cases) {
        const ListData::LibElement element = Decode({{"A;10;1;v3%%;A500;;12;1000;4;0;;0", c.quantity}});
        const ListData::Arm& row = OnlyArm(element);
        EXPECT_NEAR(row.ves, c.weight, 1e-9) << c.quantity;
        EXPECT_NEAR(row.ves_t, c.weight / 4.0, 1e-9) << c.quantity;
    }
    // Without a length there is no volume: a positive quantity is the weight, per metre nothing.
    const ListData::Arm& flat = OnlyArm(Decode({{"A;10;1;v3%%;A500;;12;0;4;0;;0", 2.0}}));
    EXPECT_DOUBLE_EQ(flat.ves, 2.0);
    EXPECT_DOUBLE_EQ(flat.ves_t, 0.0);
}

TEST(ListDataDecodeTest, RolledSteelAndMaterialRows)
{
    const ListData::LibElement element = Decode({
        {"S;20;P;v3%%;;;tk;om;steel;2;ob;I20;6000;;31,5", 90.0},
        {"S;20;P;v3%%;;;tk;om;steel;1;ob;I20;6000;;x", 40.0},
        {"S;20;Q;v3%%;;;tk;om;steel;q;ob;I20;len;;x", 7.0},
        {"S;30;M;v3%%;;x@tk= Wall @y;C-1;Concrete;9;0,5;m3", 0.0},
        {"S;30;M;v3%%;;x@tk= Wall @y;C-1;Concrete;;1,5;m3", 0.0},
        {"S;40;N;v3%%;;tk=Wall;C-2;Sand;12,5;2;x", 0.0},
    });
    ASSERT_EQ(element.subpos.GetSize(), 1u);
    const ListData::Subpos& subpos = element.subpos.Get("45@s@");

    const ListData::Prokat& beam = subpos.prokat.Get("20@p@tk@ob@i20@6000_@");
    EXPECT_DOUBLE_EQ(beam.qty, 3.0);
    EXPECT_DOUBLE_EQ(beam.ves, 90.0);  // the first row's
    EXPECT_DOUBLE_EQ(beam.ves_t, 31.5);
    EXPECT_DOUBLE_EQ(beam.dlin, 6.0);
    EXPECT_EQ(Str(beam.naen), "I20   L = 6000");
    EXPECT_EQ(Str(beam.mater), "steel");
    // Defaults: one piece, no length, the host quantity as unit weight.
    const ListData::Prokat& bare = subpos.prokat.Get("20@q@tk@ob@i20@0_@");
    EXPECT_DOUBLE_EQ(bare.qty, 1.0);
    EXPECT_DOUBLE_EQ(bare.ves_t, 7.0);

    const ListData::Mat& concrete = subpos.mat.Get("30@m@c1@concrete@m3@wall@");
    EXPECT_DOUBLE_EQ(concrete.qty, 2.0);
    EXPECT_DOUBLE_EQ(concrete.ves, 0.0);  // type 30 has no weight
    EXPECT_EQ(Str(concrete.tip_konstr), "Wall");
    // Type 40: a weight, the component's unit, and no "@" around the item: no construction type.
    const ListData::Mat& sand = subpos.mat.Get("30@n@c2@sand@kg@@");
    EXPECT_DOUBLE_EQ(sand.ves, 12.5);
    EXPECT_EQ(Str(sand.unit), "kg");
    EXPECT_EQ(Str(sand.tip_konstr), "");
}

TEST(ListDataDecodeTest, KeysIgnoreBlanksDashesAndCase)
{
    const ListData::LibElement element = Decode({{"Sub 1;10;A-1 b;v3%%;A500;;12;1000;4;0;;0", 1.0},
                                                 {"sub-1;10;a1B;v3%%;a 500;;12,9;1000;4;0;;0", 1.0}});
    EXPECT_EQ(Str(OnlyArm(element).key), "10@a1b@a500@12_@");
    EXPECT_TRUE(element.subpos.ContainsKey("45@sub1@"));

    struct Case {
        const char* text;
        const char* value;
    };
    const Case cases[] = {
        {"a@tk=Wall@b", "Wall"}, {"tk = Slab @x", "Slab"}, {"tk=Wall", ""}, {"a@b=c", ""}, {"@tk@", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Str(ListData_KeyValue(c.text, "tk")), c.value) << c.text;
}

TEST(ListDataDecodeTest, HeaderAndRowsOfASubpositionMeetInAnyOrder)
{
    const char* const header = "A;45;P1;v3%%;;;S1;Cage one;7,5;2";
    const char* const second = "A;45;;v3%%;;;;Cage two;0;x";
    const char* const rebar = "A;10;1;v3%%;A500;;12;1000;4;0;;0";
    const char* const material = "A;30;M;v3%%;;x@tk=W@;C;Concrete;;1;m3";
    const Rows expected = {{"45@a@", "10@1@a500@12_@"}, {"45@a@", "30@m@c@concrete@m3@w@"}};
    for (const auto& order : {std::vector<const char*>{header, rebar, material, second},
                              std::vector<const char*>{rebar, second, material, header}}) {
        ListData::LibElement element;
        for (const char* text : order) ListData_Read(element, text, "pcs", 1.0);
        ASSERT_EQ(element.subpos.GetSize(), 1u);
        const ListData::Subpos& subpos = element.subpos.Get("45@a@");
        EXPECT_EQ(Str(subpos.key), "45@a@");
        EXPECT_EQ(Str(subpos.pos), "P1");
        EXPECT_DOUBLE_EQ(subpos.qty, 3.0);  // 2 and 1 for the text without a number
        EXPECT_DOUBLE_EQ(subpos.ves, 7.5);
        EXPECT_EQ(Str(subpos.unit), "pcs");
        EXPECT_EQ(RowsOf(element), expected);
    }

    // A header alone is a row of its own; rows without a header are not.
    const ListData::LibElement lone = Decode({{header, 1.0}, {"B;10;1;v3%%;A500;;12;1000;4;0;;0", 1.0}});
    EXPECT_EQ(RowsOf(lone), (Rows{{"45@a@", "45@a@"}, {"45@b@", "10@1@a500@12_@"}}));
    EXPECT_TRUE(RowsOf(ListData::LibElement()).empty());
}

// ---- the host and the reader ----

class ListDataReaderTest : public TestHost::AddOnTest {
protected:
    static API_Elem_Head Head(const char* id)
    {
        API_Elem_Head head;
        head.guid = Id(id);
        EXPECT_EQ(ACAPI_Element_GetHeader(&head), NoError);
        return head;
    }
    static bool ReportHas(const std::string& text) { return Host::GetReportText().find(text) != std::string::npos; }
};

TEST_F(ListDataReaderTest, ProjectFileKeepsListDataAndRefusesWhatItDoesNotKnow)
{
    Load("listdata_reader.json");
    const std::string saved = Host::SaveProjectText();
    EXPECT_NE(saved.find("\"status\": \"local\""), std::string::npos);
    EXPECT_NE(saved.find("\"quantity\": 3.5"), std::string::npos);
    LoadText(saved);
    EXPECT_EQ(Host::SaveProjectText(), saved);

    struct Case {
        const char* listData;
        const char* error;
    };
    const Case cases[] = {
        {R"({"descriptors": [{"name": "x", "status": "gone"}]})", "unknown list-data status \"gone\""},
        {R"({"descriptors": [{"name": "x", "quantity": 1}]})", "quantity"},
        {R"({"components": [{"unitCode": "kg"}]})", "name"},
        {R"({"rows": []})", "rows"},
    };
    for (const Case& c : cases) {
        const std::string json = std::string(R"({"format": "quillmark-project", "version": 1, "elements": [)") +
                                 R"({"type": "Object", "listData": )" + c.listData + "}]}";
        std::string error;
        EXPECT_FALSE(Host::LoadProjectText(json, "bad.json", &error)) << c.listData;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_NE(error.find("listData"), std::string::npos) << error;
    }
}

TEST_F(ListDataReaderTest, HostListsReferencesAndReadsEachFromItsPlace)
{
    LoadText(R"({"format": "quillmark-project", "version": 1, "library": {"parts": [{"name": "P"}]},
      "elements": [{"type": "Object", "id": "O", "libraryPart": "P", "listData": {"components": [
        {"name": ")" + std::string(140, 'n') + R"(", "unitCode": ")" + std::string(40, 'u') + R"(", "quantity": 2},
        {"name": "own", "status": "local"}]}}]})");
    const API_Elem_Head head = Head("O");
    GS::Array<API_ComponentRefType> refs;
    ASSERT_EQ(ACAPI_Element_GetComponents_Obsolete(&head, &refs), NoError);
    ASSERT_EQ(refs.GetSize(), 2u);
    EXPECT_EQ(refs[0].status, APIListData_Normal);
    EXPECT_EQ(refs[1].status, APIListData_Local);
    EXPECT_EQ(refs[1].libIndex, 1);

    // The host's fixed fields cut long texts.
    API_ListData record;
    record.header = {API_ListData_ComponentID, refs[0].setIndex, refs[0].index};
    ASSERT_EQ(ACAPI_ListData_Get(&record), NoError);
    EXPECT_EQ(record.component.name.GetLength(), 127u);
    EXPECT_EQ(record.component.unitcode.GetLength(), 31u);
    EXPECT_DOUBLE_EQ(record.component.quantity, 2.0);

    // Each reference is read only where it lives, and only as its own type.
    API_ListData wrongType;
    wrongType.header = {API_ListData_DescriptorID, refs[0].setIndex, refs[0].index};
    EXPECT_EQ(ACAPI_ListData_Get(&wrongType), APIERR_BADINDEX);
    API_ListData local;
    local.header = {API_ListData_ComponentID, refs[1].setIndex, refs[1].index};
    EXPECT_EQ(ACAPI_ListData_Get(&local), APIERR_BADINDEX);
    EXPECT_EQ(ACAPI_ListData_GetLocal(refs[1].libIndex + 1, &head, &local), APIERR_BADINDEX);
    ASSERT_EQ(ACAPI_ListData_GetLocal(refs[1].libIndex, &head, &local), NoError);
    EXPECT_EQ(Str(local.component.name), "own");

    API_Elem_Head unknown;
    unknown.guid = APIGuidFromString("79000000-0000-4000-8000-000000000001");
    EXPECT_EQ(ACAPI_Element_GetComponents_Obsolete(&unknown, &refs), APIERR_BADID);
    EXPECT_EQ(ACAPI_Element_GetDescriptors(&head, nullptr), APIERR_BADPARS);
}

TEST_F(ListDataReaderTest, MarkedDescriptorsGiveLayerThicknesses)
{
    Load("listdata_reader.json");
    ParamDict dict;
    ListData::LibElement listData;
    const Int32 gets = Host::GetHostCallCount("ACAPI_ListData_Get");
    EXPECT_TRUE(ReadListData(Head("CAGE"), dict, listData, false));

    const ParamValue& twelve = dict.Get(ThicknessKey("12").c_str());
    EXPECT_TRUE(twelve.isValid);
    EXPECT_DOUBLE_EQ(twelve.val.rawDoubleValue, 0.15);  // the first descriptor of a material wins
    EXPECT_EQ(Str(twelve.val.formatstring.formatText), "1mm");
    EXPECT_DOUBLE_EQ(dict.Get(ThicknessKey("8").c_str()).val.rawDoubleValue, 0.0025);  // a local one, "," read
    // Skipped, not a number, too few parts, unmarked: nothing.
    EXPECT_EQ(dict.GetSize(), 2u);
    // The skipped and the local descriptor are not read from the set.
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_ListData_Get") - gets, 5);
    // Without the list-data switch the components stay unread.
    EXPECT_TRUE(listData.subpos.IsEmpty());

    // A key already present keeps its value.
    ParamDict asked;
    ParamValue mine;
    mine.rawName = ThicknessKey("12").c_str();
    mine.isValid = true;
    mine.val.rawDoubleValue = 1.0;
    asked.Add(mine.rawName, mine);
    ReadListData(Head("CAGE"), asked, listData, false);
    EXPECT_DOUBLE_EQ(asked.Get(mine.rawName).val.rawDoubleValue, 1.0);

    // Nothing to read: false, and no report.
    ParamDict none;
    Host::ClearReport();
    EXPECT_FALSE(ReadListData(Head("BARE"), none, listData, true));
    EXPECT_EQ(Host::GetReportText(), "");
}

TEST_F(ListDataReaderTest, ComponentsAreDecodedIntoTheElementsRows)
{
    Load("listdata_reader.json");
    ParamDict dict = Dict({"{@listdata:elem.qty}"});
    ListData::LibElement listData;
    ParamCompositeTable composites;
    ParamDictRead(Id("CAGE"), dict, composites, listData, false, true);
    EXPECT_EQ(RowsOf(listData), (Rows{{"45@a@", "10@1@a500@12_@"}, {"45@a@", "30@m@c1@concrete@m3@wall@"}}));
    EXPECT_EQ(listData.rowKeys.GetSize(), 2u);  // stored by the driver
    const ListData::Subpos& subpos = listData.subpos.Get("45@a@");
    EXPECT_EQ(Str(subpos.naen), "Cage one");
    EXPECT_DOUBLE_EQ(subpos.arm.Get("10@1@a500@12_@").ves, 3.5);
    EXPECT_EQ(Str(subpos.arm.Get("10@1@a500@12_@").unit), "kg");
    EXPECT_EQ(Str(subpos.mat.Get("30@m@c1@concrete@m3@wall@").unit), "m3");
    // The driver's own request is left as it was.
    EXPECT_FALSE(dict.Get("{@listdata:elem.qty}").isValid);
}

TEST_F(ListDataReaderTest, HostFailuresAreReported)
{
    Load("listdata_reader.json");
    struct Case {
        const char* call;
        Int32 after;
        bool result;
        const char* line;  // nullptr: nothing reported
        std::size_t rows;
    };
    const Case cases[] = {
        {"ACAPI_Element_GetDescriptors", 0, false, "ReadListData: ACAPI_Element_GetDescriptors", 0},
        {"ACAPI_Element_GetComponents_Obsolete", 0, false, "ReadListData: ACAPI_Element_GetComponents_Obsolete", 0},
        // The five descriptors of the set are read; every component from the set fails and
        // the local material is still decoded.
        {"ACAPI_ListData_Get", 5, true, "ReadListData: ACAPI_ListData_Get", 1},
        // A local component failing is reported under the same name; the others still count.
        {"ACAPI_ListData_GetLocal", 1, true, "ReadListData: ACAPI_ListData_Get", 1},
    };
    for (const Case& c : cases) {
        Host::ClearReport();
        Host::FailHostCall(c.call, APIERR_GENERAL, c.after);
        ParamDict dict;
        ListData::LibElement listData;
        EXPECT_EQ(ReadListData(Head("CAGE"), dict, listData, true), c.result) << c.call;
        EXPECT_TRUE(ReportHas(c.line)) << c.call << "\n" << Host::GetReportText();
        EXPECT_EQ(ListData_ListRowKeys(listData).GetSize(), c.rows) << c.call;
        Host::FailHostCall(c.call, NoError);
    }

    // Descriptors that cannot be read are skipped silently.
    Host::ClearReport();
    Host::FailHostCall("ACAPI_ListData_Get", APIERR_GENERAL);
    ParamDict dict;
    ListData::LibElement listData;
    EXPECT_TRUE(ReadListData(Head("CAGE"), dict, listData, false));
    EXPECT_EQ(Host::GetReportText(), "");
    EXPECT_EQ(dict.GetSize(), 1u);  // the local descriptor
}

// Through the synchronisation: a list-data rule runs the reader for a library part, which
// reports its host failures. The requested key itself is one the reader never fills.
TEST_F(ListDataReaderTest, SyncFromListDataRunsTheReader)
{
    LoadText(R"({"format": "quillmark-project", "version": 1,
      "propertyGroups": [{"name": "S", "properties": [
        {"name": "Flag", "description": "Sync_flag", "type": "boolean", "default": true},
        {"name": "Th", "description": "Sync_from{Listdata:quill_mark_th}", "type": "real"}]}],
      "elements": [{"type": "Object", "id": "O", "listData": {"descriptors": [{"name": "quill_mark_th;1;20"}]}},
                   {"type": "Wall", "id": "W"}]})");
    UpdatePropertyCache();
    SyncSettings settings;
    settings.SetSyncMon(false);

    const Int32 lists = Host::GetHostCallCount("ACAPI_Element_GetDescriptors");
    Host::ClearReport();
    SyncSelected(settings, {Id("O"), Id("W")}, false);
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Element_GetDescriptors") - lists, 1);  // not for the wall
    EXPECT_FALSE(ReportHas("ReadListData"));

    Host::FailHostCall("ACAPI_Element_GetDescriptors", APIERR_GENERAL);
    Host::ClearReport();
    SyncSelected(settings, {Id("O")}, false);
    EXPECT_TRUE(ReportHas("ERROR !!ReadListData: ACAPI_Element_GetDescriptors")) << Host::GetReportText();
}

}  // namespace
