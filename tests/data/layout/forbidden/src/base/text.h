#pragma once
#include "store/cache.h"
