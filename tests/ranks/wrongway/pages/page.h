#pragma once
#include "app/top.h"
