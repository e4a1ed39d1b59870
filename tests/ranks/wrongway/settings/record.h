#pragma once
#include "calc/engine.h"
