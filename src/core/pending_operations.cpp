// Operations of the table that answer their failure result until they are built.
#include "core/provider.h"

namespace vs {

int32_t Provider::GetPriceBatch(VsList **, const char *) { return -1; }
int32_t Provider::GetMinuteData(const char *, const char *, int32_t, int32_t, VsList **) { return -1; }
VsList *Provider::GetMinuteList(char, const char *) { return nullptr; }
VsList *Provider::GetAuxList(char, const char *) { return nullptr; }
bool Provider::GetPriceFromServerBatchEX(const char *, const char *, const char *, VsList **) { return false; }

} // namespace vs
