find_package(ICU REQUIRED COMPONENTS uc i18n)
find_package(GTest REQUIRED)
# Text widths are measured from real fonts.
find_package(Freetype REQUIRED)
# The geometry library's boolean operations (its C interface; Boost.Geometry does the rest).
find_package(GEOS 3.10 CONFIG REQUIRED)

find_path(RAPIDJSON_INCLUDE_DIR rapidjson/document.h REQUIRED)
add_library(RapidJSON::RapidJSON INTERFACE IMPORTED)
target_include_directories(RapidJSON::RapidJSON INTERFACE ${RAPIDJSON_INCLUDE_DIR})

find_path(QRCODEGEN_INCLUDE_DIR NAMES qrcodegen.hpp PATH_SUFFIXES qrcodegen qrcodegencpp REQUIRED)
find_library(QRCODEGEN_LIBRARY NAMES qrcodegencpp REQUIRED)
add_library(Qrcodegen::Qrcodegen INTERFACE IMPORTED)
target_include_directories(Qrcodegen::Qrcodegen INTERFACE ${QRCODEGEN_INCLUDE_DIR})
target_link_libraries(Qrcodegen::Qrcodegen INTERFACE ${QRCODEGEN_LIBRARY})

# ExprTk is one large header; only one translation unit of the add-on includes it.
set(EXPRTK_INCLUDE_DIR ${CMAKE_SOURCE_DIR}/third_party/exprtk)
if(NOT EXISTS ${EXPRTK_INCLUDE_DIR}/exprtk.hpp)
  message(FATAL_ERROR "third_party/exprtk/exprtk.hpp is missing: run scripts/setup.sh")
endif()
add_library(ExprTk::ExprTk INTERFACE IMPORTED)
target_include_directories(ExprTk::ExprTk SYSTEM INTERFACE ${EXPRTK_INCLUDE_DIR})
