#pragma once
// All logging goes through easylogging++'s logger "default" (LOG(INFO) << ...).
#include <easylogging++.h>
