#include "IntroTools.h"
