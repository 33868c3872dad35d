#pragma once


// Builds a profile along a line from 3D sections.
void ProfileByLine();
