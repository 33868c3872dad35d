/*
 * Turns the rule parser's result for a property description into JSON texts for the page. The two
 * entry points cast the argument, refuse a wrong one with a small reply object, hand the
 * description to the parser and build the answer by joining strings from the helpers above them.
 * Both run inside Guarded, so an exception reaches the page as text. A successful answer is a
 * string value holding JSON, while a refusal is an object, and the page has to cope with both.
 */
#include "palette/DescriptionParsing.hpp"

#include <exception>

#include "API/APIGuid.hpp"
#include "SyncRules.hpp"
#include "palette/PaletteJson.hpp"

namespace {

// The surrounding quotes are added here, whereas JsonEscapeFinish in the finishing bridge brings
// its own; mixing the two would double or drop them.
GS::UniString Quoted(const GS::UniString& text) { return "\"" + JsonEscape(text) + "\""; }

GS::UniString Bool(bool value) { return value ? "true" : "false"; }

GS::Ref<JS::Base> Text(const GS::UniString& text) { return GS::NewRef<JS::Value>(text); }

GS::Ref<JS::Base> Refusal(const char* message)
{
    const GS::Ref<JS::Object> reply = GS::NewRef<JS::Object>();
    reply->AddItem("ok", GS::NewRef<JS::Value>(false));
    reply->AddItem("error", GS::NewRef<JS::Value>(message));
    return reply;
}

GS::UniString CommandJson(const ParsedPropertyCommand& command)
{
    return "{\"commandType\":" + Quoted(command.commandType) + ",\"fullCommand\":" + Quoted(command.fullCommand) +
           ",\"parameters\":" + Quoted(command.parameters) + ",\"isValid\":" + Bool(command.isValid) +
           ",\"errorMessage\":" + Quoted(command.errorMessage) + "}";
}

GS::UniString RuleJson(const SyncRuleInfo& rule)
{
    return "{\"commandType\":" + Quoted(rule.commandType) + ",\"fullCommand\":" + Quoted(rule.fullCommand) +
           ",\"parameters\":" + Quoted(rule.parameters) + ",\"sourceType\":" + Quoted(rule.sourceType) +
           ",\"sourceName\":" + Quoted(rule.sourceName) + ",\"targetType\":" + Quoted(rule.targetType) +
           ",\"targetName\":" + Quoted(rule.targetName) + ",\"formatString\":" + Quoted(rule.formatString) +
           ",\"isValid\":" + Bool(rule.isValid) + ",\"errorMessage\":" + Quoted(rule.errorMessage) +
           ",\"hasSub\":" + Bool(rule.hasSub) + ",\"hasGUID\":" + Bool(rule.hasGUID) +
           ",\"guidSourceProperty\":" + Quoted(rule.guidSourceProperty) +
           ",\"ignoreVals\":" + JsonStringArray(rule.ignoreVals) + "}";
}

// Joins the items with commas, so an empty array gives "[]". Nothing is escaped at this level:
// toJson has to return a complete JSON value, as CommandJson and RuleJson do.
template <class T, class ToJson>
GS::UniString JsonArray(const GS::Array<T>& items, ToJson toJson)
{
    GS::UniString out = "[";
    for (UIndex i = 0; i < items.GetSize(); ++i) out += (i > 0 ? "," : "") + toJson(items[i]);
    return out + "]";
}

// Exceptions become a JSON text, not the refusal object.
template <class Body>
GS::Ref<JS::Base> Guarded(Body body)
{
    return ReplyOrExceptionText(body, R"({"ok":false,"error":"std::exception"})",
                                R"({"ok":false,"error":"unknown exception"})");
}

}  // namespace

GS::Ref<JS::Base> ParsePropertyDescription(GS::Ref<JS::Base> argument)
{
    return Guarded([&]() -> GS::Ref<JS::Base> {
        const GS::Ref<JS::Value> value = GS::DynamicCast<JS::Value>(argument);
        // Covers a missing argument; a cast that throws instead ends in Guarded's exception text.
        if (value == nullptr) return Refusal("Expected description as string argument");
        GS::Array<ParsedPropertyCommand> commands;
        GS::UniString remaining;
        // The result is only reported as hasCommands: a description without commands still gets
        // "ok": true.
        const bool found = ParsePropertyCommands(value->GetString(), commands, remaining);
        return Text("{ \"ok\": true, \"hasCommands\": " + Bool(found) + ", \"remainingText\": " + Quoted(remaining) +
                    ", \"commands\": " + JsonArray(commands, CommandJson) + "}");
    });
}

GS::Ref<JS::Base> ParsePropertyForElement(GS::Ref<JS::Base> argument)
{
    return Guarded([&]() -> GS::Ref<JS::Base> {
        const GS::Ref<JS::Value> value = GS::DynamicCast<JS::Value>(argument);
        if (value == nullptr) return Refusal("Expected string argument with JSON payload");
        GS::UniString description;
        GS::UniString guidText;
        // The payload's first quoted text is taken as the description and the second as the GUID,
        // so their order matters.
        if (!FirstTwoQuoted(value->GetString(), description, guidText))
            return Refusal("Payload must be a JSON array [description, elemGuid]");
        // The GUID is checked but not used further: the rules below come from the description
        // alone. Whatever converts to the null GUID is refused.
        if (APIGuidFromString(guidText.ToUtf8().c_str()) == APINULLGuid) return Refusal("Invalid GUID format");
        const ParsedPropertyRules rules = ParsePropertyRules(description);
        return Text("{ \"ok\": true, \"hasSyncRules\": " + Bool(rules.hasSyncRules) +
                    ", \"hasOtherCommands\": " + Bool(rules.hasOtherCommands) +
                    ", \"remainingText\": " + Quoted(rules.remainingText) +
                    ", \"syncRules\": " + JsonArray(rules.syncRules, RuleJson) +
                    ", \"otherCommands\": " + JsonArray(rules.otherCommands, CommandJson) + "}");
    });
}
