#pragma once
#include "roombook/records/Records.hpp"
