/*
 * Gives the signal base its out-of-line destructor and pulls in its moc output.
 */
#include "core/stream/stream_value_listenable.h"

namespace zavro {

StreamValueListenableBase::~StreamValueListenableBase() = default;

} // namespace zavro

#include "moc_stream_value_listenable.cpp"
