// The short forms of the host records that older hosts pass: the first 528 bytes of a
// TQuoteRecord, the first 1360 of a THostQuote.
#pragma once

namespace vs {

// mode 0: a TQuoteRecord into its short form; mode 1: a THostQuote into its short form.
// Every field inside the short form is copied; padding is not written, and neither is the
// lock slot of a TQuoteRecord (written as 0) nor the four bytes after it. The caller has
// zeroed the target. Any other mode does nothing.
void CopyToShortForm(int mode, const void *source, void *target);

} // namespace vs
