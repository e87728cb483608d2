#include "model/model_store.h"
