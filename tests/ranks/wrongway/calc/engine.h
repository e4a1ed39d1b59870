#pragma once
#include "settings/record.h"
