// Element polygons and GDL parameters in the project file: read as strictly as the rest of
// the file, written so that reading them back gives the same element.
#include "ProjectFileMemo.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "JsonInput.hpp"

namespace Host {
namespace ProjectFileMemo {

namespace {

using Json = rapidjson::Value;
using Writer = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

constexpr double Pi = 3.14159265358979323846;

// Thrown inside this file only; ReadElementMemo turns it into its error.
struct Failure {
    std::string path;
    std::string message;
};

[[noreturn]] void Fail(const std::string& path, const std::string& message) { throw Failure{path, message}; }

std::string Member(const std::string& parent, const char* key) { return parent + "." + key; }
std::string At(const std::string& parent, rapidjson::SizeType index) { return parent + "[" + std::to_string(index) + "]"; }
std::string Utf8(const Json& v) { return std::string(v.GetString(), v.GetStringLength()); }
std::string Quote(const std::string& text) { return QuoteJsonText(text); }

const Json* Find(const Json& object, const char* key)
{
    auto it = object.FindMember(key);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

void CheckObject(const Json& v, const std::string& path, std::initializer_list<const char*> keys)
{
    if (!v.IsObject()) Fail(path, "expected an object");
    std::unordered_set<std::string> seen;
    for (auto m = v.MemberBegin(); m != v.MemberEnd(); ++m) {
        const std::string key = Utf8(m->name);
        const std::string keyPath = JsonMemberPath(path, key);
        if (!seen.insert(key).second) Fail(keyPath, "duplicate key");
        if (std::none_of(keys.begin(), keys.end(), [&](const char* k) { return key == k; }))
            Fail(keyPath, "unknown key");
    }
}

const Json& Require(const Json& object, const std::string& path, const char* key)
{
    const Json* v = Find(object, key);
    if (v == nullptr) Fail(path, std::string("missing key ") + Quote(key));
    return *v;
}

const Json& RequireArray(const Json& v, const std::string& path)
{
    if (!v.IsArray()) Fail(path, "expected an array");
    return v;
}

double GetNumber(const Json& v, const std::string& path)
{
    if (!v.IsNumber()) Fail(path, "expected a number");
    if (!std::isfinite(v.GetDouble())) Fail(path, "number out of range");
    return v.GetDouble();
}

GS::UniString GetText(const Json& v, const std::string& path)
{
    if (!v.IsString()) Fail(path, "expected a text");
    return GS::UniString(Utf8(v));
}

// ---- polygon ----

API_Coord ReadPoint(const Json& v, const std::string& path)
{
    if (!v.IsArray() || v.Size() != 2) Fail(path, "expected a point [x, y]");
    return API_Coord{GetNumber(v[0], At(path, 0)), GetNumber(v[1], At(path, 1))};
}

Model::PolygonContour ReadContour(const Json& v, const std::string& path)
{
    CheckObject(v, path, {"points", "arcs"});
    Model::PolygonContour contour;
    const std::string pointsPath = Member(path, "points");
    const Json& points = RequireArray(Require(v, path, "points"), pointsPath);
    for (rapidjson::SizeType i = 0; i < points.Size(); ++i) contour.points.Push(ReadPoint(points[i], At(pointsPath, i)));
    if (contour.points.GetSize() < 3) Fail(pointsPath, "a contour needs at least 3 points");
    const Json* arcs = Find(v, "arcs");
    if (arcs == nullptr) return contour;
    const std::string arcsPath = Member(path, "arcs");
    RequireArray(*arcs, arcsPath);
    for (rapidjson::SizeType i = 0; i < arcs->Size(); ++i) {
        const std::string p = At(arcsPath, i);
        const Json& a = (*arcs)[i];
        CheckObject(a, p, {"from", "angle"});
        const Json& from = Require(a, p, "from");
        if (!from.IsUint() || from.GetUint() >= contour.points.GetSize())
            Fail(Member(p, "from"), "expected the index of a point of the contour");
        Model::PolygonArc arc;
        arc.from = from.GetUint();
        arc.angle = GetNumber(Require(a, p, "angle"), Member(p, "angle"));
        if (std::fabs(arc.angle) > 2.0 * Pi) Fail(Member(p, "angle"), "arc angle past one turn");
        for (const Model::PolygonArc& other : contour.arcs)
            if (other.from == arc.from) Fail(Member(p, "from"), "the edge has an arc already");
        contour.arcs.Push(arc);
    }
    return contour;
}

// ---- GDL parameters ----

struct TypeName {
    API_AddParID type;
    const char* key;
};

const TypeName GdlTypes[] = {
    {APIParT_Integer, "integer"},     {APIParT_Length, "length"},
    {APIParT_Angle, "angle"},         {APIParT_RealNum, "real"},
    {APIParT_LightSw, "lightSwitch"}, {APIParT_ColRGB, "color"},
    {APIParT_Intens, "intensity"},    {APIParT_LineTyp, "lineType"},
    {APIParT_Mater, "material"},      {APIParT_FillPat, "fillPattern"},
    {APIParT_PenCol, "pen"},          {APIParT_CString, "text"},
    {APIParT_Boolean, "boolean"},     {APIParT_Separator, "separator"},
    {APIParT_Title, "title"},         {APIParT_BuildingMaterial, "buildingMaterial"},
    {APIParT_Profile, "profile"},     {APIParT_Dictionary, "dictionary"},
};

struct FlagName {
    UInt32 flag;
    const char* key;
};

const FlagName GdlFlags[] = {
    {API_ParFlg_Child, "child"},
    {API_ParFlg_BoldName, "bold"},
    {API_ParFlg_Fixed, "fixed"},
    {API_ParFlg_Hidden, "hidden"},
};

API_AddParID ReadGdlType(const Json& v, const std::string& path)
{
    if (v.IsInt()) {
        const int n = v.GetInt();
        if (n < APIParT_Integer || n > APIParT_Dictionary) Fail(path, "unknown GDL parameter type " + std::to_string(n));
        return static_cast<API_AddParID>(n);
    }
    if (!v.IsString()) Fail(path, "expected a GDL parameter type");
    const std::string word = Utf8(v);
    for (const TypeName& t : GdlTypes)
        if (word == t.key) return t.type;
    Fail(path, "unknown GDL parameter type " + Quote(word));
}

UInt32 ReadGdlFlags(const Json& v, const std::string& path)
{
    RequireArray(v, path);
    UInt32 flags = 0;
    for (rapidjson::SizeType i = 0; i < v.Size(); ++i) {
        const std::string p = At(path, i);
        const std::string word = GetText(v[i], p).ToUtf8();
        const FlagName* found = nullptr;
        for (const FlagName& f : GdlFlags)
            if (word == f.key) found = &f;
        if (found == nullptr) Fail(p, "unknown GDL parameter flag " + Quote(word));
        if ((flags & found->flag) != 0) Fail(p, "flag " + Quote(word) + " given twice");
        flags |= found->flag;
    }
    return flags;
}

double ReadGdlNumber(const Json& v, const std::string& path, API_AddParID type)
{
    if (type == APIParT_Boolean && v.IsBool()) return v.GetBool() ? 1.0 : 0.0;
    return GetNumber(v, path);
}

void ReadGdlArray(const Json& v, const std::string& path, API_AddParType& parameter)
{
    RequireArray(v, path);
    parameter.typeMod = API_ParArray;
    parameter.dim1 = static_cast<Int32>(v.Size());
    for (rapidjson::SizeType r = 0; r < v.Size(); ++r) {
        const std::string rowPath = At(path, r);
        const Json& row = RequireArray(v[r], rowPath);
        if (r == 0) parameter.dim2 = static_cast<Int32>(row.Size());
        if (static_cast<Int32>(row.Size()) != parameter.dim2)
            Fail(rowPath, "expected " + std::to_string(parameter.dim2) + " cells like the first row");
        for (rapidjson::SizeType c = 0; c < row.Size(); ++c) {
            if (parameter.typeID == APIParT_CString)
                parameter.value.uStrArray.Push(GetText(row[c], At(rowPath, c)));
            else
                parameter.value.realArray.Push(ReadGdlNumber(row[c], At(rowPath, c), parameter.typeID));
        }
    }
}

API_AddParType ReadGdlParameter(const Json& v, const std::string& path)
{
    CheckObject(v, path, {"name", "type", "flags", "value", "array"});
    API_AddParType parameter;
    const std::string namePath = Member(path, "name");
    parameter.name = GetText(Require(v, path, "name"), namePath);
    if (parameter.name.IsEmpty()) Fail(namePath, "a GDL parameter needs a name");
    if (parameter.name.GetLength() > API_NameLen)
        Fail(namePath, "a GDL parameter name has at most " + std::to_string(API_NameLen) + " characters");
    parameter.typeID = ReadGdlType(Require(v, path, "type"), Member(path, "type"));
    if (const Json* flags = Find(v, "flags")) parameter.flags = ReadGdlFlags(*flags, Member(path, "flags"));
    const Json* value = Find(v, "value");
    const Json* array = Find(v, "array");
    if (value != nullptr && array != nullptr) Fail(path, "give either \"value\" or \"array\"");
    if (array != nullptr) ReadGdlArray(*array, Member(path, "array"), parameter);
    if (value == nullptr) return parameter;
    if (parameter.typeID == APIParT_CString)
        parameter.value.uStr = GetText(*value, Member(path, "value"));
    else
        parameter.value.real = ReadGdlNumber(*value, Member(path, "value"), parameter.typeID);
    return parameter;
}

void ReadGdlParameters(const Json& v, const std::string& path, Model::Element& element)
{
    RequireArray(v, path);
    std::unordered_set<GS::UniString> names;  // GDL names ignore case
    for (rapidjson::SizeType i = 0; i < v.Size(); ++i) {
        const std::string p = At(path, i);
        const API_AddParType parameter = ReadGdlParameter(v[i], p);
        if (!names.insert(parameter.name.ToLowerCase()).second)
            Fail(Member(p, "name"), "GDL parameter " + Quote(parameter.name.ToUtf8()) + " given twice");
        element.gdlParameters.Push(parameter);
    }
}

// ---- writing ----

void String(Writer& w, const GS::UniString& text)
{
    const std::string utf8 = text.ToUtf8();
    w.String(utf8.data(), static_cast<rapidjson::SizeType>(utf8.size()));
}

const char* GdlTypeKey(API_AddParID type)
{
    for (const TypeName& t : GdlTypes)
        if (t.type == type) return t.key;
    return nullptr;
}

void WritePolygon(Writer& w, const GS::Array<Model::PolygonContour>& polygon)
{
    w.Key("polygon");
    w.StartArray();
    for (const Model::PolygonContour& contour : polygon) {
        w.StartObject();
        w.Key("points");
        w.StartArray();
        for (const API_Coord& point : contour.points) {
            w.StartArray();
            w.Double(point.x);
            w.Double(point.y);
            w.EndArray();
        }
        w.EndArray();
        if (!contour.arcs.IsEmpty()) {
            w.Key("arcs");
            w.StartArray();
            for (const Model::PolygonArc& arc : contour.arcs) {
                w.StartObject();
                w.Key("from");
                w.Uint(arc.from);
                w.Key("angle");
                w.Double(arc.angle);
                w.EndObject();
            }
            w.EndArray();
        }
        w.EndObject();
    }
    w.EndArray();
}

void WriteGdlParameter(Writer& w, const API_AddParType& parameter)
{
    w.StartObject();
    w.Key("name");
    String(w, parameter.name);
    w.Key("type");
    if (const char* key = GdlTypeKey(parameter.typeID))
        w.String(key);
    else
        w.Int(parameter.typeID);
    if (parameter.flags != 0) {
        w.Key("flags");
        w.StartArray();
        for (const FlagName& f : GdlFlags)
            if ((parameter.flags & f.flag) != 0) w.String(f.key);
        w.EndArray();
    }
    const bool text = parameter.typeID == APIParT_CString;
    if (parameter.typeMod == API_ParArray) {
        w.Key("array");
        w.StartArray();
        for (Int32 r = 0; r < parameter.dim1; ++r) {
            w.StartArray();
            for (Int32 c = 0; c < parameter.dim2; ++c) {
                const UIndex cell = static_cast<UIndex>(r) * parameter.dim2 + c;
                if (text && cell < parameter.value.uStrArray.GetSize()) String(w, parameter.value.uStrArray[cell]);
                if (!text && cell < parameter.value.realArray.GetSize()) w.Double(parameter.value.realArray[cell]);
            }
            w.EndArray();
        }
        w.EndArray();
    } else if (text && !parameter.value.uStr.IsEmpty()) {
        w.Key("value");
        String(w, parameter.value.uStr);
    } else if (!text && parameter.value.real != 0.0) {
        w.Key("value");
        w.Double(parameter.value.real);
    }
    w.EndObject();
}

}  // namespace

bool ReadElementMemo(const rapidjson::Value& object, const std::string& path, Model::Element& element,
                     ReadError* error)
{
    try {
        if (const Json* polygon = Find(object, "polygon")) {
            const std::string p = Member(path, "polygon");
            RequireArray(*polygon, p);
            for (rapidjson::SizeType i = 0; i < polygon->Size(); ++i)
                element.polygon.Push(ReadContour((*polygon)[i], At(p, i)));
        }
        if (const Json* parameters = Find(object, "gdlParameters"))
            ReadGdlParameters(*parameters, Member(path, "gdlParameters"), element);
    } catch (const Failure& failure) {
        if (error != nullptr) *error = ReadError{failure.path, failure.message};
        return false;
    }
    return true;
}

void WriteElementMemo(Writer& w, const Model::Element& element)
{
    if (!element.polygon.IsEmpty()) WritePolygon(w, element.polygon);
    if (element.gdlParameters.IsEmpty()) return;
    w.Key("gdlParameters");
    w.StartArray();
    for (const API_AddParType& parameter : element.gdlParameters) WriteGdlParameter(w, parameter);
    w.EndArray();
}

}  // namespace ProjectFileMemo
}  // namespace Host
