#pragma once
// A record that reaches up into drawing, which the stage check must refuse.
#include "roombook/draw/Drawing.hpp"
