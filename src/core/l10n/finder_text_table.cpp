#include "l10n/text_pairs.hpp"

namespace tvl {

const TextTable& kTexts = kFinderTexts;

}  // namespace tvl
