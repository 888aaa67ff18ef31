/*
 * Moves blob content whole, in segments of at most 65535 bytes. BlobHandle owns the open handle.
 * Close closes it and then zeroes it. A handle still set when the object is destroyed, as after an
 * exception, is cancelled and that call's status is ignored. ReadBlob and WriteBlob each open or
 * create the blob, transfer every segment and only then call Close.
 */
#include "FirebirdBlob.h"

#include <algorithm>

#include "FirebirdError.h"

namespace drivers::firebird {

namespace {

// The largest segment one call moves (its length is an unsigned short).
constexpr size_t kSegmentSize = 65535;

// An open blob; one not closed on purpose is cancelled (a new one is discarded).
class BlobHandle {
public:
    explicit BlobHandle(const Api& api) : api_(api) {}
    ~BlobHandle() {
        if (!handle_) return;
        Status status;
        api_.cancel_blob(status.vector, &handle_);
    }
    BlobHandle(const BlobHandle&) = delete;
    BlobHandle& operator=(const BlobHandle&) = delete;

    isc_blob_handle* Handle() { return &handle_; }
    void Close() {
        Status status;
        api_.close_blob(status.vector, &handle_);
        Check(api_, status);
        // The handle is zeroed only after Check passes, so a failed close leaves it set and the
        // destructor cancels it.
        handle_ = 0;
    }

private:
    const Api& api_;
    isc_blob_handle handle_ = 0;
};

}  // namespace

std::string ReadBlob(const Api& api, isc_db_handle* db, isc_tr_handle* tr, ISC_QUAD id) {
    BlobHandle blob(api);
    Status status;
    api.open_blob2(status.vector, db, tr, blob.Handle(), &id, 0, nullptr);
    Check(api, status);

    std::string data;
    for (;;) {
        const size_t filled = data.size();
        // The string grows by a full segment before each call and shrinks to what arrived
        // afterwards, so the pointer at filled always has kSegmentSize writable bytes behind it.
        data.resize(filled + kSegmentSize);
        unsigned short length = 0;
        const ISC_STATUS result = api.get_segment(status.vector, blob.Handle(), &length,
                                                  static_cast<unsigned short>(kSegmentSize), data.data() + filled);
        data.resize(filled + length);
        // isc_segment: the buffer took part of a longer segment; the rest follows.
        if (result != 0 && status.Code() != isc_segment) {
            if (status.Code() == isc_segstr_eof) break;
            ThrowError(api, status);
        }
    }
    blob.Close();
    return data;
}

ISC_QUAD WriteBlob(const Api& api, isc_db_handle* db, isc_tr_handle* tr, std::string_view data) {
    BlobHandle blob(api);
    ISC_QUAD id{};
    Status status;
    api.create_blob2(status.vector, db, tr, blob.Handle(), &id, 0, nullptr);
    Check(api, status);
    // An empty input writes no segment and yields an empty blob; 70000 bytes go as one 65535-byte
    // segment and then one of 4465.
    for (size_t at = 0; at < data.size(); at += kSegmentSize) {
        const size_t length = std::min(kSegmentSize, data.size() - at);
        api.put_segment(status.vector, blob.Handle(), static_cast<unsigned short>(length), data.data() + at);
        Check(api, status);
    }
    blob.Close();
    return id;
}

}  // namespace drivers::firebird
