#pragma once
#include <memory>
#include <string>

#include "data/Errors.h"
#include "http/HttpClient.h"

class TMemDataset;
class TQdDbConnectionInfo;
class TQdTableInfo;

// A web-service request that failed: refused by the service (Status is the HTTP status
// it answered) or not carried out at all (Status 0: no connection, TLS failure,
// time-out). Neither the message nor Body holds a password, a token or a login URL's
// query.
class EQdHttpError : public EDatabaseError {
public:
    EQdHttpError(const std::string& message, long status, std::string body);
    long Status() const { return status_; }
    // The service's reply to a refused request.
    const std::string& Body() const { return body_; }

private:
    long status_;
    std::string body_;
};

// The client side of the web-service server kind: the protocol's requests, sending
// them, and turning the service's JSON replies into datasets. Stateless; every
// operation may run on any thread.
class TQdHttpUtils {
public:
    TQdHttpUtils() = delete;

    // Sends one request and returns the reply body. `method` is "GET" or "POST"
    // exactly; `headers` holds lines "name=value" separated by carriage returns (blank
    // lines skipped); a body that is blank after trimming is not sent. A GET answered
    // with a status other than 200, or a POST answered outside 200-299, raises
    // EQdHttpError carrying the status and the reply. Connect and I/O time-outs are
    // 2000 ms each, and a transfer slower than 1 KiB a second for 10 s fails too, so a
    // service that trickles its reply cannot hold the caller; HTTPS peers are verified
    // against the system's certificate store.
    static std::string HttpRequest(const std::string& method, const std::string& url, const std::string& headers,
                                   const std::string& body);
    // The same with other time-outs or trusted certificates.
    static std::string HttpRequest(const std::string& method, const std::string& url, const std::string& headers,
                                   const std::string& body, const http::RequestOptions& options);

    // Every byte except ASCII letters, digits and ! $ ' ( ) * , - . as "%" and two
    // upper-case hexadecimal digits.
    static std::string UrlEncode(const std::string& text);

    // The service's reply as a dataset of its own, by the reply's shape:
    // - an array whose first element is an object: one field per member of that
    //   element, one record per element. A field is ftLargeint when every value it gets
    //   is a whole JSON number within 64 bits, ftFMTBcd (exact) when every value is a
    //   JSON number, ftBoolean when every value is true or false, ftWideString
    //   otherwise (numbers and booleans then as written, arrays and objects as their
    //   JSON text); nulls count for every type. Each element must have exactly the
    //   members of the first.
    // - any other array: one field "Default", one record per element that is not null.
    // - an object: one text field per member, one record.
    // - anything else (a single value, null, an empty reply): one field "Result" holding
    //   the whole reply as received.
    // Members with a blank name give fields named "Field" and their position. Text
    // field sizes are those of the protocol (255, 65535) or the longest value's length
    // in characters, whichever is larger, so no text is cut. Raises EDatabaseError for a
    // reply that is not valid JSON or does not fit its shape.
    static std::unique_ptr<TMemDataset> JsonToDataset(const std::string& reply);

    // Fetches the rows of `table`'s SQLForDisplay into `dataset` (nothing happens
    // without a dataset). The dataset's fields and records are replaced only once the
    // reply has been converted, so a failure leaves it as it was.
    static void SendQuery(TQdTableInfo* table, const TQdDbConnectionInfo& info, TMemDataset* dataset);
    // Runs `sql` on the service and loads its reply into `dataset` the same way.
    static void ExecuteQuery(const std::string& sql, const TQdDbConnectionInfo& info, TMemDataset* dataset);

    // The protocol's six requests, each returning the reply body. All but the first two
    // authorise with the connection's WebServiceToken.
    //
    // Logs in with the connection's user name and password and returns the token the
    // service answers, trimmed. A token that is empty or holds control characters is
    // refused: it would end up inside a request header.
    static std::string RequestToken(const TQdDbConnectionInfo& info);
    // The name of the server kind behind the service, as the service writes it.
    static std::string RequestDatabaseType(const TQdDbConnectionInfo& info);
    static std::string RequestTableList(const TQdDbConnectionInfo& info);
    static std::string RequestColumnList(const TQdDbConnectionInfo& info, const std::string& tableName);
    static std::string RequestTableRows(const TQdDbConnectionInfo& info, const std::string& sql);
    static std::string RequestStatement(const TQdDbConnectionInfo& info, const std::string& sql);

    // The JSON body both query requests carry: { "sendQuerry":"<Base64 of sql's UTF-8>"}.
    static std::string QueryBody(const std::string& sql);
};
