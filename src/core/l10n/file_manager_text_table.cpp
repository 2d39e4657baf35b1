/*
 * Binds kTexts to the file-manager table; linking finder_text_table.cpp too would define it twice.
 */
#include "l10n/text_pairs.hpp"

namespace tvl {

const TextTable& kTexts = kFileManagerTexts;

}  // namespace tvl
