// A page calling a function of the module's "ACAPI" object: the argument arrives as the
// JavaScript engine would hand it over, and the reply leaves as the page would see it, as JSON.
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>

#include "Dg/DialogData.hpp"
#include "HostState.hpp"
#include "JsonInput.hpp"

namespace {

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

// Recursion turns a parsed JSON tree into the engine's values, copying each text and container, so
// the result no longer needs the rapidjson document. A JSON null becomes an empty reference, also
// inside arrays and objects, where it keeps its place as an item.
GS::Ref<JS::Base> ToJs(const rapidjson::Value& value)
{
    if (value.IsNull()) return GS::Ref<JS::Base>();
    if (value.IsBool()) return GS::NewRef<JS::Value>(value.GetBool());
    // The test for a 32-bit integer comes before the general number test, because the latter
    // accepts integers too. 3 becomes an Int32, while 3.5 and 3000000000, which is beyond Int32,
    // go on to the double below.
    if (value.IsInt()) return GS::NewRef<JS::Value>(static_cast<Int32>(value.GetInt()));
    if (value.IsNumber()) return GS::NewRef<JS::Value>(value.GetDouble());
    if (value.IsString())
        return GS::NewRef<JS::Value>(GS::UniString(std::string(value.GetString(), value.GetStringLength())));
    if (value.IsArray()) {
        auto array = GS::NewRef<JS::Array>();
        for (const rapidjson::Value& item : value.GetArray()) array->AddItem(ToJs(item));
        return array;
    }
    // The tests above have returned for each other JSON type, so what is left is an object and
    // GetObject may be called.
    auto object = GS::NewRef<JS::Object>();
    for (const auto& member : value.GetObject())
        object->AddItem(GS::UniString(std::string(member.name.GetString(), member.name.GetStringLength())),
                        ToJs(member.value));
    return object;
}

void WriteString(Writer& writer, const GS::UniString& text)
{
    const std::string utf8 = text.ToUtf8();
    writer.String(utf8.c_str(), static_cast<rapidjson::SizeType>(utf8.size()));
}

// False when the reply nests deeper than any page could take it (a cycle among objects).
bool WriteJs(Writer& writer, const GS::Ref<JS::Base>& value, int depth)
{
    // The outermost value has depth 0, so a value at exactly MaxJsonDepth is still written and the
    // next level is refused. Without this stop an object that contains itself would recurse until
    // the stack ran out.
    if (depth > Host::MaxJsonDepth) return false;
    const JS::Base* base = value.Get();
    // A dynamic_cast of a null pointer gives null, so an empty reference fails all three casts and
    // reaches the final null without a test of its own.
    if (const auto* plain = dynamic_cast<const JS::Value*>(base)) {
        switch (plain->GetType()) {
            case JS::Value::BOOL:
                return writer.Bool(plain->GetBool()), true;
            case JS::Value::INTEGER:
                return writer.Int(plain->GetInteger()), true;
            case JS::Value::DOUBLE:
                // JSON has no infinities or NaN; the page would see null.
                if (!std::isfinite(plain->GetDouble())) return writer.Null(), true;
                return writer.Double(plain->GetDouble()), true;
            case JS::Value::STRING:
                return WriteString(writer, plain->GetString()), true;
            case JS::Value::UNDEFINED:
                break;
        }
        return writer.Null(), true;
    }
    if (const auto* object = dynamic_cast<const JS::Object*>(base)) {
        writer.StartObject();
        for (const JS::Object::Item& item : object->GetItems()) {
            WriteString(writer, item.first);
            // Leaving early keeps the object unclosed in the writer, so after false the buffer
            // holds broken JSON and has to be dropped, as CallBridgeFunction does.
            if (!WriteJs(writer, item.second, depth + 1)) return false;
        }
        return writer.EndObject(), true;
    }
    if (const auto* array = dynamic_cast<const JS::Array*>(base)) {
        writer.StartArray();
        for (const GS::Ref<JS::Base>& item : array->GetItems())
            if (!WriteJs(writer, item, depth + 1)) return false;
        return writer.EndArray(), true;
    }
    // Nothing, or a function: the page sees null.
    return writer.Null(), true;
}

// On failure the message is written through error without a null test, so callers must pass a real
// string.
bool ParseArgument(const std::string& json, rapidjson::Document& document, std::string* error)
{
    Host::JsonSyntaxError syntaxError;
    if (Host::ParseJsonText(document, json, true, &syntaxError)) return true;
    *error = "the argument: " + Host::DescribeJsonError(json, syntaxError);
    return false;
}

// Searches the browser items in order and returns the first function of that name. An entry with
// the right name that is not a function is passed over and the search goes on. The pointer is not
// owned: the object registered with the browser item keeps the function alive.
const JS::Function* FindFunction(const DG::DialogData& data, const GS::UniString& name)
{
    for (const DG::ItemData& item : data.items) {
        for (const GS::Ref<JS::Object>& object : item.browser.objects) {
            if (object->GetName() != "ACAPI") continue;
            for (const JS::Object::Item& entry : object->GetItems())
                if (entry.first == name)
                    if (const auto* function = dynamic_cast<const JS::Function*>(entry.second.Get())) return function;
        }
    }
    return nullptr;
}

}  // namespace

namespace Host {

// An empty text is accepted because it stands for a call without an argument, the same reading
// CallBridgeFunction gives it.
bool CheckBridgeArgument(const std::string& argumentJson, std::string* error)
{
    rapidjson::Document document;
    return argumentJson.empty() || ParseArgument(argumentJson, document, error);
}

// Finds the window and the function before parsing the argument, so a wrong name is reported ahead
// of bad JSON. The reply is assigned in the last step, so on false it keeps what it held; error
// must not be null.
bool CallBridgeFunction(const API_Guid& palette, const std::string& name, const std::string& argumentJson,
                        std::string* reply, std::string* error)
{
    const DG::Palette* window = HostImpl::FindPaletteWindow(palette);
    if (window == nullptr) return *error = "no palette window " + APIGuidToString(palette).ToUtf8(), false;
    const JS::Function* function = FindFunction(window->Data(), GS::UniString(name));
    if (function == nullptr) return *error = "the page's ACAPI object has no function " + name, false;

    // Stays empty when no argument text was given. The text "null" also ends as an empty
    // reference, so the function sees the same thing in both cases.
    GS::Ref<JS::Base> argument;
    if (!argumentJson.empty()) {
        rapidjson::Document document;
        if (!ParseArgument(argumentJson, document, error)) return false;
        argument = ToJs(document);
    }

    GS::Ref<JS::Base> result;
    // Whatever the function throws becomes an error text that starts with its name. The catch-all
    // has to stand last, as it takes what the typed handlers did not.
    try {
        result = function->Call(argument);
    } catch (const std::exception& e) {
        return *error = name + " threw: " + e.what(), false;
    } catch (const GS::Exception& e) {
        return *error = name + " threw: " + e.GetMessage(), false;
    } catch (...) {
        return *error = name + " threw an exception", false;
    }
    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    if (!WriteJs(writer, result, 0)) return *error = name + ": the reply nests too deep", false;
    *reply = std::string(buffer.GetString(), buffer.GetSize());
    return true;
}

}  // namespace Host
