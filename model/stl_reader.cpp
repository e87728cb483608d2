#include "model/stl_reader.h"
