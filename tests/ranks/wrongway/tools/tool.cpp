#include "sim/model.h"
#include "ui/part.h"
