#pragma once
// The JSON schemas of add-on commands: the subset of keywords the host understands, checked
// when a command is registered, and parameters checked against an input schema before the
// command runs.
#include <string>

#include <rapidjson/document.h>

namespace HostImpl {

// False with what is wrong when the text is not JSON or is not a schema of the subset.
bool CheckCommandSchema(const std::string& schemaText, std::string* error);
// Schema definitions: an object whose every member is a schema of the subset.
bool CheckCommandSchemaDefinitions(const std::string& definitionsText, std::string* error);

// False with "PATH: rule" for the first place the value breaks the schema. The schema has
// passed CheckCommandSchema; path names the value ("$.parameters.addOnCommandParameters").
bool ValidateAgainstSchema(const rapidjson::Value& schema, const rapidjson::Value& value, const std::string& path,
                           std::string* error);

}  // namespace HostImpl
