/*
 * Turns a project about the plan origin and then shifts it, by editing its JSON in place and
 * writing it out again. TurnProjectText parses the text, works out the sine and cosine once, and
 * passes them with the document's allocator to MoveElement for each element; MEP routes are moved
 * separately. Points, stored angles and 3 x 4 matrices each have their own helper, and heights
 * stay as they are. The helpers skip absent fields, so one path serves every element type.
 */
#include "TurnedProjects.hpp"

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <cmath>
#include <cstring>
#include <stdexcept>

namespace TurnedProjects {

namespace {

using Value = rapidjson::Value;
using Allocator = rapidjson::Document::AllocatorType;

// The turn as cosine and sine for coordinates, and as the angle itself, in radians, for fields
// that store a direction. The defaults leave everything in place.
struct Move {
    double c = 1.0;
    double s = 0.0;
    double dx = 0.0;
    double dy = 0.0;
    double angle = 0.0;
};

// Gives a pointer into the document, so callers edit the value in place. It is nullptr for a
// missing member and for a value that is no object, which lets lookups be chained.
Value* Member(Value& object, const char* name)
{
    if (!object.IsObject()) return nullptr;
    const auto it = object.FindMember(name);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

// [x, y] or [x, y, z]: the plan part turns and moves, a height stays.
void MovePoint(Value& point, const Move& m)
{
    if (!point.IsArray() || point.Size() < 2 || !point[0].IsNumber() || !point[1].IsNumber()) return;
    // Both coordinates are read before either is written, since each result needs both old values.
    // With a quarter turn and dx = 10, dy = 0, the point (2, 3) becomes (-3 + 10, 2) = (7, 2).
    const double x = point[0].GetDouble();
    const double y = point[1].GetDouble();
    point[0].SetDouble(m.c * x - m.s * y + m.dx);
    point[1].SetDouble(m.s * x + m.c * y + m.dy);
}

void MovePoints(Value* points, const Move& m)
{
    // Null is accepted so that the result of Member can be passed straight in.
    if (points == nullptr || !points->IsArray()) return;
    for (Value& point : points->GetArray()) MovePoint(point, m);
}

// A point, or a list of points (a wall's start and end).
void MovePosition(Value* position, const Move& m)
{
    if (position == nullptr || !position->IsArray() || position->Empty()) return;
    if ((*position)[0].IsArray())
        MovePoints(position, m);
    else
        MovePoint(*position, m);
}

void MoveContours(Value* contours, const Move& m)
{
    if (contours == nullptr || !contours->IsArray()) return;
    for (Value& contour : contours->GetArray()) MovePoints(Member(contour, "points"), m);
}

void TurnAngle(Value& owner, const char* name, const Move& m, Allocator& allocator)
{
    Value* angle = Member(owner, name);
    // A missing angle counts as 0 and is then added, because the turned element no longer stands
    // at 0. The sum is not brought back into one full turn: 6 turned by 1 is stored as 7.
    const double was = angle != nullptr && angle->IsNumber() ? angle->GetDouble() : 0.0;
    if (angle != nullptr)
        angle->SetDouble(was + m.angle);
    else
        owner.AddMember(Value(name, allocator), Value(was + m.angle), allocator);
}

// The move applied after the placement: rows 0 and 1 of the 3 x 4 matrix turn, the
// translation moves. A missing matrix is the identity.
void MoveTranmat(Value& owner, const Move& m, Allocator& allocator)
{
    // Row by row: t[4 * row + col], with column 3 holding the translation.
    double t[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    Value* given = Member(owner, "tranmat");
    if (given != nullptr) {
        if (!given->IsArray() || given->Size() != 12) return;
        for (rapidjson::SizeType i = 0; i < 12; ++i) t[i] = (*given)[i].GetDouble();
    }
    double moved[12];
    for (int col = 0; col < 4; ++col) {
        // Multiplies by the turn from the left, one column at a time. Column 3 turns as well, so a
        // body placed away from the origin swings around it; row 2, the height, is copied.
        moved[col] = m.c * t[col] - m.s * t[4 + col];
        moved[4 + col] = m.s * t[col] + m.c * t[4 + col];
        moved[8 + col] = t[8 + col];
    }
    // The shift comes after the turn and is not turned itself. A translation of (2, 3) under a
    // quarter turn with dx = 10, dy = 0 ends as (7, 2).
    moved[3] += m.dx;
    moved[7] += m.dy;
    Value matrix(rapidjson::kArrayType);
    for (const double v : moved) matrix.PushBack(Value(v), allocator);
    // Assigning or adding a rapidjson value moves it, so matrix is empty after either branch.
    if (given != nullptr)
        *given = matrix;
    else
        owner.AddMember("tranmat", matrix, allocator);
}

// The element must be an object, as FindMember requires; a missing type or one that is no string
// matches nothing.
bool IsType(const Value& element, const char* type)
{
    const auto it = element.FindMember("type");
    return it != element.MemberEnd() && it->value.IsString() && std::strcmp(it->value.GetString(), type) == 0;
}

void MoveElement(Value& element, const Move& m, Allocator& allocator)
{
    // Drawings and change markers stand on layouts, not on the plan.
    if (IsType(element, "Drawing") || IsType(element, "ChangeMarker")) return;
    MovePosition(Member(element, "position"), m);
    MoveContours(Member(element, "polygon"), m);
    if (Value* reductions = Member(element, "reductions"); reductions != nullptr && reductions->IsArray())
        for (Value& reduction : reductions->GetArray()) MoveContours(Member(reduction, "polygon"), m);
    MovePoints(Member(element, "referenceLine"), m);
    if (Value* roof = Member(element, "roof")) MovePoints(Member(*roof, "pivotLine"), m);
    if (Value* placement = Member(element, "placement")) {
        if (Value* segments = Member(*placement, "segments"); segments != nullptr && segments->IsArray())
            for (Value& segment : segments->GetArray()) MovePoints(&segment, m);
        // A column's slant is a direction in plan; a beam's is an angle above it.
        if (IsType(element, "Column") && Member(*placement, "slantAngle") != nullptr)
            TurnAngle(*placement, "slantAngle", m, allocator);
    }
    // These types get an angle even when the file gives none. Adding a member can reallocate the
    // element's member list, so pointers from Member must not be kept across this call; morph and
    // bodies are looked up afterwards.
    if (IsType(element, "Column") || IsType(element, "Object") || IsType(element, "Lamp"))
        TurnAngle(element, "angle", m, allocator);
    if (Value* morph = Member(element, "morph"); morph != nullptr && morph->IsObject())
        MoveTranmat(*morph, m, allocator);
    if (Value* bodies = Member(element, "bodies"); bodies != nullptr && bodies->IsArray())
        for (Value& body : bodies->GetArray())
            if (body.IsObject()) MoveTranmat(body, m, allocator);
}

}  // namespace

std::string TurnProjectText(const std::string& projectText, const PlanMove& move)
{
    rapidjson::Document project;
    project.Parse(projectText.c_str(), projectText.size());
    if (project.HasParseError() || !project.IsObject()) throw std::runtime_error("not a project file");
    const Move m{std::cos(move.angle), std::sin(move.angle), move.dx, move.dy, move.angle};
    // Values added during the move must come from the document's own allocator, so that they live
    // as long as the tree that holds them.
    Allocator& allocator = project.GetAllocator();
    if (Value* elements = Member(project, "elements"); elements != nullptr && elements->IsArray())
        for (Value& element : elements->GetArray()) MoveElement(element, m, allocator);
    // Routes lie outside the elements list, so MoveElement does not reach them.
    if (Value* mep = Member(project, "mep")) {
        if (Value* routing = Member(*mep, "routingElements"); routing != nullptr && routing->IsArray())
            for (Value& element : routing->GetArray()) MovePoints(Member(element, "polyLine"), m);
    }
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    project.Accept(writer);
    return buffer.GetString();
}

}  // namespace TurnedProjects
