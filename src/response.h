#pragma once
// Every answer the gateway gives to a client command.
#include "response/cursored.h"
#include "response/field_list.h"
#include "response/fixed_results.h"
#include "response/internal_documents.h"
#include "response/query.h"
#include "response/response.h"
#include "response/simple.h"
