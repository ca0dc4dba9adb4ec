// Objects that answer requests against a running library: the stock information of one
// code (which can also register pushes) and the batch request.
#pragma once

#include <memory>
#include <string>

#include "session.h"
#include "api/quote_api.h"

namespace vasim {

veloapi::IStockInfo *MakeStockInfo(const std::shared_ptr<Session> &session, int32_t type, const std::string &code);
veloapi::IBatchRequest *MakeBatchRequest();
// Replaces a batch request's items; non-zero when the request is not one of ours.
int32_t FillBatchRequest(veloapi::IBatchRequest *request, const std::shared_ptr<Session> &session, int32_t type,
                         int32_t count, const char **codes);

} // namespace vasim
