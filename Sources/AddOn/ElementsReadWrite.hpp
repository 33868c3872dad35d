#pragma once
// Moving values between per-element dictionaries and the model: reading many elements at
// once, and writing a write queue through one writer per source kind.
#include "API/APIGuid.hpp"
#include "GS/Array.hpp"
#include "GS/HashSet.hpp"
#include "GS/HashTable.hpp"
#include "ListData.hpp"
#include "ParamValue.hpp"
#include "ReadingDriver.hpp"

// Material-layer tables and list-data records by element; the null GUID holds the ones shared
// by all elements.
using CompositeTablesByElement = GS::HashTable<API_Guid, ParamCompositeTable>;
using ListDataByElement = GS::HashTable<API_Guid, ListData::LibElement>;

namespace ParamHelpers {

// Elements with an empty dictionary are not read.
void ElementsRead(ParamDictByElement& dicts);
void ElementsReadWithComponents(ParamDictByElement& dicts, CompositeTablesByElement& composites,
                                ListDataByElement& listData, bool compositesPerElement, bool listDataPerElement);

// Writes every element's values with groups suspended for the whole queue; the elements that
// were given a classification item. Must run inside an undoable command or a notification
// handler, as the host refuses writes elsewhere. reported gains the elements whose writing wrote
// a report line.
GS::Array<API_Guid> ElementsWrite(ParamDictByElement& queue, GS::HashSet<API_Guid>* reported = nullptr);

// Hands the valid values to their writers in the order property, GDL parameter, ID,
// classification, attribute, coordinate. A value of kind 0 gets its kind from its key and
// keeps it. True when a classification item was set.
bool WriteElementValues(const API_Guid& elemGuid, ParamDict& dict);

// All properties in one host call, made even when nothing changed. A value without a definition
// finds it in the property cache; such values are read first, and a failed read writes nothing.
void WriteProperty(const API_Guid& elemGuid, const ParamDict& dict);
// The text of "{@id:id}" becomes the element ID.
void WriteID(const API_Guid& elemGuid, const ParamDict& dict);
// Adds each value's classification item; true when any was added.
bool WriteClassification(const API_Guid& elemGuid, const ParamDict& dict);

// Sets the project-information autotexts named by the queue's info values, the first value of a
// name winning. Not undoable: runs after the write step has closed.
void WriteInfo(const ParamDictByElement& queue);
// The elements the queue holds values to write for: values that only hold a target and the
// project's shared entry (the null GUID) do not count.
UInt32 CountElementsToWrite(const ParamDictByElement& queue);
bool HoldsValuesToWrite(const ParamDict& values);

}  // namespace ParamHelpers
