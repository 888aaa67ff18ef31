#include "QdCatalogFields.h"

#include <limits>

#include "QdDbMetadata.h"
#include "data/Field.h"
#include "data/TextScan.h"

namespace catalogfields {

std::string Trimmed(const TField& field)
{
    return std::string(textscan::TrimBlanks(field.AsString()));
}

int32_t Size(const TField& field)
{
    if (field.IsNull() || Trimmed(field).empty())
        return 0;
    const int64_t value = field.AsLargeInt();
    if (value > std::numeric_limits<int32_t>::max() || value < std::numeric_limits<int32_t>::min())
        return kQdUnboundedLength;
    return static_cast<int32_t>(value);
}

}  // namespace catalogfields
