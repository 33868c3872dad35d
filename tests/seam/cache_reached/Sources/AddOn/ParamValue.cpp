// A value file that reaches the cache through a helper header.
#include "Helpers.hpp"
