// An element's 3D model in the project file: the box, faces and lists forms, read back through
// the component calls, written back and refused when malformed.
#include <gtest/gtest.h>

#include <string>

#include "API/Component3D.hpp"
#include "Host3DModel.hpp"
#include "HostTest.hpp"
#include "Project.hpp"

namespace {

class HostBodiesFileTest : public TestHost::HostTest {};

API_Component3D Component(API_3DTypeID type, Int32 index, Int32 body, GSErrCode expected = NoError)
{
    API_Component3D component;
    component.header.typeID = type;
    component.header.index = index;
    component.header.bodyIndex = body;
    EXPECT_EQ(ACAPI_ModelAccess_GetComponent(&component), expected) << type << " " << index;
    return component;
}

// A box after a bodiless element: bodies are numbered through the project, so the box is body 1
// of the project and its lists are MakeBoxBody's, moved by the given tranmat.
TEST_F(HostBodiesFileTest, BoxShortFormIsTheBuiltBox)
{
    LoadText(R"({"elements": [
        {"type": "Wall", "id": "W-1"},
        {"type": "Column", "id": "C-1",
         "bodies": [{"box": [[0, 0, 0], [2, 1, 3]], "tranmat": [1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7]}]}]})");
    API_Elem_Head head;
    head.guid = Id("C-1");
    API_ElemInfo3D info;
    ASSERT_EQ(ACAPI_ModelAccess_Get3DInfo(head, &info), NoError);
    EXPECT_EQ(info.fbody, 1);
    EXPECT_EQ(info.lbody, 1);

    const API_BodyType body = Component(API_BodyID, 1, 0).body;
    EXPECT_EQ(body.nPgon, 6);
    EXPECT_EQ(body.nPedg, 24);
    EXPECT_EQ(body.nEdge, 12);
    EXPECT_EQ(body.nVert, 8);
    EXPECT_EQ(body.nVect, 6);
    EXPECT_EQ(body.tranmat.tmx[3], 5.0);
    EXPECT_EQ(body.tranmat.tmx[11], 7.0);

    const Host::Model::Body3D built = Host::MakeBoxBody({0, 0, 0}, {2, 1, 3});
    for (Int32 i = 1; i <= 8; ++i) {
        const API_VertType v = Component(API_VertID, i, 1).vert;
        EXPECT_EQ(v.x, built.vertices[i - 1].x) << i;
        EXPECT_EQ(v.y, built.vertices[i - 1].y) << i;
        EXPECT_EQ(v.z, built.vertices[i - 1].z) << i;
    }
    for (Int32 i = 1; i <= 6; ++i) {
        const API_PgonType pgon = Component(API_PgonID, i, 1).pgon;
        EXPECT_EQ(pgon.fpedg, built.polygons[i - 1].firstEdge) << i;
        EXPECT_EQ(pgon.lpedg, built.polygons[i - 1].lastEdge) << i;
        EXPECT_EQ(pgon.ivect, built.polygons[i - 1].normal) << i;
    }
}

// The lists are kept as given, broken ones too: edge 9 of a 3-vertex body, a reversed normal, an
// error every read answers. Write, read and write again: the same project, the same bytes.
TEST_F(HostBodiesFileTest, ListsFormRoundTripsAsGiven)
{
    LoadText(R"({"elements": [
        {"type": "Slab", "id": "S-1", "bodies": [
            {"vertices": [[0, 0, 0], [1, 0, 0], [0, 1.5, 0]], "edges": [[1, 2], [2, 3], [3, 9]],
             "polygonEdges": [1, 2, 0, -3], "normals": [[0, 0, 1]], "polygons": [[1, 4, -1, 12]]},
            {"box": [[0, 0, 0], [1, 1, 1]], "error": -2130312914},
            {"faces": [{"contours": [[[0, 0, 0], [1, 0, 0], [1, 1, 0]]], "normal": [0, 0, 1], "material": 3}]}]},
        {"type": "Morph", "bodies": []}]})");
    EXPECT_EQ(Component(API_EdgeID, 3, 1).edge.vert2, 9);
    EXPECT_EQ(Component(API_PedgID, 3, 1).pedg.pedg, 0);
    EXPECT_EQ(Component(API_PedgID, 4, 1).pedg.pedg, -3);
    const API_PgonType pgon = Component(API_PgonID, 1, 1).pgon;
    EXPECT_EQ(pgon.ivect, -1);
    EXPECT_EQ(pgon.iumat, 12);
    Component(API_BodyID, 2, 0, APIERR_NO3DBODY);
    EXPECT_EQ(Component(API_PgonID, 1, 3).pgon.iumat, 3);

    const Host::Model::Project loaded = Host::GetProject();
    ASSERT_EQ(loaded.elements.Get(Id("S-1")).bodies3D.GetSize(), 3u);
    const std::string written = Host::SaveProjectText();
    EXPECT_EQ(written.find("\"box\""), std::string::npos);
    EXPECT_EQ(written.find("\"bodies\""), written.rfind("\"bodies\""));  // the empty list is left out
    EXPECT_NE(written.find("\"error\": -2130312914"), std::string::npos);
    LoadText(written, "written.json");
    EXPECT_TRUE(Host::GetProject() == loaded);
    EXPECT_EQ(Host::SaveProjectText(), written);
}

TEST_F(HostBodiesFileTest, MalformedBodiesAreRefusedByPath)
{
    struct Case {
        const char* bodies;
        const char* path;
    };
    const Case cases[] = {
        {R"({"box": [[0, 0, 0]]})", "$.elements[0].bodies[0].box"},
        {R"({"box": [[0, 0, 0], [1, 1, 1]], "vertices": []})", "$.elements[0].bodies[0]"},
        {R"({"edges": [[1, 2.5]]})", "$.elements[0].bodies[0].edges[0][1]"},
        {R"({"polygons": [[1, 4, 1]]})", "$.elements[0].bodies[0].polygons[0]"},
        {R"({"vertices": [[0, 0, 0]], "tranmat": [1, 0, 0]})", "$.elements[0].bodies[0].tranmat"},
        {R"({"faces": [{"contours": []}]})", "$.elements[0].bodies[0].faces[0]"},
        {R"({"error": 2147483648})", "$.elements[0].bodies[0].error"},
        {R"({"solid": true})", "$.elements[0].bodies[0].solid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bodies);
        std::string error;
        const std::string json = std::string(R"({"elements": [{"type": "Wall", "bodies": [)") + c.bodies + "]}]}";
        EXPECT_FALSE(Host::LoadProjectText(json, "b.json", &error));
        EXPECT_EQ(error.rfind(std::string("b.json: ") + c.path + ":", 0), 0u) << error;
    }
}

}  // namespace
