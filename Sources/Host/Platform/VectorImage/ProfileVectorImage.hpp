#pragma once
// The drawn cross-section of a profile: lines and arcs with their pens, and hatches (fills)
// whose polygons carry a building material and the part of the structure they belong to.
// Walked item by item with ConstVectorImageIterator.
#include "API/Attributes.hpp"
#include "GS/Array.hpp"
#include "GS/Types.hpp"
#include "Geometry/Polygon2D.hpp"

// Item types of a drawing, numbered as the host numbers them.
enum SyEnumType : Int32 { SyLine = 2, SyArc = 4, SyHatch = 6 };

namespace Geometry {
// Whether a conversion keeps the user data of vertices and edges. The host's hatches carry
// none, so both give the same polygons.
enum VertexAndEdgeData : Int32 { VertexAndEdgeData_Omit = 0, VertexAndEdgeData_Keep = 1 };
}  // namespace Geometry

namespace ADB {
// A reference to an attribute of the project.
class AttributeIndex {
public:
    AttributeIndex() = default;
    explicit AttributeIndex(API_AttributeIndex index) : index_(index) {}
    // The index as the attribute calls take it.
    API_AttributeIndex ToGSAttributeIndex_Deprecated() const { return index_; }
    bool operator==(const AttributeIndex& o) const { return index_ == o.index_; }
    bool operator!=(const AttributeIndex& o) const { return index_ != o.index_; }

private:
    API_AttributeIndex index_ = 0;
};
}  // namespace ADB

struct Sy_LineType {
    Int32 sy_color = 1;  // pen index
    Geometry::Point2D begC;
    Geometry::Point2D endC;
};

// A circle or a part of one, from begAng to endAng counter-clockwise (radians).
struct Sy_ArcType {
    Int32 sy_color = 1;  // pen index
    Geometry::Point2D origC;
    double r = 0.0;
    double begAng = 0.0;
    double endAng = 0.0;
};

// Which part of the structure a hatch of a profile belongs to; as flags, bit 1 the core and
// bit 2 a finish.
struct ProfileItem {
    static constexpr UInt32 CoreFlag = 1;
    static constexpr UInt32 FinishFlag = 2;

    bool core = false;
    bool finish = false;

    bool IsCore() const { return core; }
    bool IsFinish() const { return finish; }
    UInt32 GetFlags() const { return (core ? CoreFlag : 0u) | (finish ? FinishFlag : 0u); }
};

// A hatch of the drawing: its contours in the polygon memo's flat form.
struct HatchObject {
    API_AttributeIndex buildMatIdx = 0;
    ProfileItem profileItem;
    Geometry::Polygon2DData contours;

    ADB::AttributeIndex GetBuildMatIdx() const { return ADB::AttributeIndex(buildMatIdx); }
    const ProfileItem& GetProfileItem() const { return profileItem; }

    // The hatch as polygons with their holes, arcs kept. APIERR_GENERAL when a contour has
    // fewer than three distinct points, with result left empty. Takes part in
    // Host::FailHostCall as "HatchObject::ToPolygon2D".
    GSErrCode ToPolygon2D(Geometry::MultiPolygon2D& result, Geometry::VertexAndEdgeData option) const;
    // The same with the hatch's profile item; "HatchObject::ToPolygon2DAndProfile". On a
    // failure profile is left alone.
    GSErrCode ToPolygon2DAndProfile(Geometry::MultiPolygon2D& result, ProfileItem& profile,
                                    Geometry::VertexAndEdgeData option) const;
    // As ToPolygon2D; flags 1 keeps the arcs, 0 drops them.
    GSErrCode ToPolygon2DArray(GS::Array<Geometry::Polygon2D>& polygons, UInt32 flags) const;
};

// One item of the drawing; only the member of its type is meaningful.
struct ProfileVectorImageItem {
    SyEnumType item_Typ = SyLine;
    Sy_LineType line;
    Sy_ArcType arc;
    HatchObject hatch;
};

struct ProfileVectorImage {
    GS::Array<ProfileVectorImageItem> items;  // in drawing order
};

// Walks a drawing's items in order:
//     for (ConstVectorImageIterator it(image); !it.IsEOI(); ++it)
//         if (it->item_Typ == SyHatch) { const HatchObject& hatch = it; ... }
class ConstVectorImageIterator {
public:
    explicit ConstVectorImageIterator(const ProfileVectorImage& image) : image_(&image) {}

    bool IsEOI() const { return index_ >= image_->items.GetSize(); }
    const ProfileVectorImageItem& operator*() const { return image_->items[index_]; }
    const ProfileVectorImageItem* operator->() const { return &image_->items[index_]; }
    ConstVectorImageIterator& operator++()
    {
        ++index_;
        return *this;
    }
    // The current item's hatch; meaningful for a SyHatch item only.
    operator const HatchObject&() const { return image_->items[index_].hatch; }  // NOLINT

private:
    const ProfileVectorImage* image_;
    UIndex index_ = 0;
};
