#pragma once
// The project file's element polygons, railings' reference lines and GDL parameters
// (docs/project-file.md).
#include "ProjectFileCommon.hpp"

namespace Host {
namespace ProjectFile {

// Reads the element object's "polygon", "referenceLine" and "gdlParameters", when given, into
// element; the element's type must be set.
void ReadElementMemo(const JsonNode& object, Model::Element& element);

// Writes the element's polygon, reference line and GDL parameters as members of the open element object.
void WriteElementMemo(Writer& w, const Model::Element& element);

// One contour in the polygon's form ({"points", "arcs"}); other sections draw with it too.
Model::PolygonContour ReadPolygonContour(const JsonNode& v);
void WritePolygonContour(Writer& w, const Model::PolygonContour& contour);

}  // namespace ProjectFile
}  // namespace Host
