#pragma once
#include "PropertyCache.hpp"
