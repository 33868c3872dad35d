#pragma once
#include "GS/Types.hpp"

// One story of the project.
struct Story {
    short index = 0;
    short number = 0;    // the displayed number
    double level = 0.0;  // metres
    double height = 0.0; // to the next story; 0 for the topmost
};
