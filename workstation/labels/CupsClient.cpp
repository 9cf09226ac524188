/*
 * Talks to a CUPS scheduler for label printing: finds a queue and checks that it takes jobs,
 * learns from its PPD whether the driver reads CUPS raster and at what resolution, turns label
 * bitmaps into a raster document, submits a job and asks after its state. Each public call opens
 * its own Connection to the server chosen by useServer, with bounded waits, and closes it on
 * return. What a PPD says is cached per queue name in a hash guarded by one mutex; the queue's
 * live state is asked every time. rasterJob reads only that cache, so it gives nothing for a queue
 * until queue() has read its PPD; forget and a refused submission drop entries so the next queue()
 * reads the PPD again.
 */
#include "CupsClient.h"

#include "LabelBitmap.h"

#include <cups/cups.h>
#include <cups/ppd.h>
#include <cups/raster.h>

#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>

#include <cmath>
#include <cstring>
#include <span>
#include <unistd.h>

// The PPD functions are deprecated in libcups 2.x but remain the only way to learn what a queue's
// driver reads; CUPS 2.4 still gives every local queue a PPD.

namespace {

// Deleter for the shared_ptr, so the parsed PPD is closed only when the last copy of a Known
// holding it goes away.
struct PpdCloser {
    void operator()(ppd_file_t* ppd) const { ppdClose(ppd); }
};

// What a queue's PPD says, kept a short while: the PPD rarely changes, but a queue set up anew while
// the program runs is read again within the minute. The queue's state is never kept.
constexpr qint64 PpdFreshMs = 60000;

// One cache entry per queue name: the queue as the PPD completed it, the parsed PPD and the raster
// header rasterJob starts from.
struct Known {
    CupsClient::Queue queue;
    std::shared_ptr<ppd_file_t> ppd;
    cups_page_header2_t header{}; // the driver's page as its PPD's defaults describe it
    // False when there was no PPD or cupsRasterInterpretPPD failed; rasterJob then returns nothing
    // for the queue.
    bool hasHeader = false;
    // Started in queue() just after the PPD is read; an entry older than PpdFreshMs is read anew.
    QElapsedTimer age;
};

// One mutex guards both the cache and the chosen server; as function-local statics they exist from
// first use on whatever thread comes first.
QMutex& lock() {
    static QMutex mutex;
    return mutex;
}

QHash<QString, Known>& known() {
    static QHash<QString, Known> queues;
    return queues;
}

// libcups keeps its server per thread; the label queue's worker must reach the same one as the rest.
QByteArray& chosenServer() {
    static QByteArray server;
    return server;
}

// One connection to the scheduler for one exchange, every wait on it bounded: a scheduler that accepts
// and never answers costs a few seconds, not the window.
class Connection {
public:
    Connection() {
        // Copied under the lock and used after it is released, so no network wait ever holds the
        // mutex.
        QByteArray server;
        {
            QMutexLocker guard(&lock());
            server = chosenServer();
        }
        // libcups's own calls on this thread (the PPD's shortcut for a local scheduler) follow it too; an
        // empty choice goes back to the one libcups finds.
        cupsSetServer(server.isEmpty() ? nullptr : server.constData());
        // Read back so that, when nothing was chosen, httpConnect2 gets the concrete server
        // libcups resolved.
        server = cupsServer();
        int cancel = 0;
        // Blocking connect bounded by TimeoutMs; `cancel` stays 0, so only the timeout ends the
        // wait. A failed connect leaves http null, which every caller checks first.
        http = httpConnect2(server.constData(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                            CupsClient::TimeoutMs, &cancel);
        // The callback returning 0 makes libcups give up a read or write wait after TimeoutMs/1000
        // seconds instead of waiting again.
        if (http)
            httpSetTimeout(
                http, CupsClient::TimeoutMs / 1000.0, [](http_t*, void*) { return 0; }, nullptr);
    }
    ~Connection() {
        if (http)
            httpClose(http);
    }
    // Copying is forbidden because two owners would both close the same http.
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    http_t* get() const { return http; }
    // Why the last exchange failed, in the operator's words.
    QString failure() const {
        // Checked in this order: no connection at all, then a timeout or an unavailable service,
        // and only then the IPP status of the last request.
        if (!http)
            return QStringLiteral("сервер печати CUPS недоступен");
        if (httpError(http) == ETIMEDOUT || cupsLastError() == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE)
            return QStringLiteral("сервер печати CUPS не ответил за %1 с").arg(CupsClient::TimeoutMs / 1000);
        return ippReason(cupsLastError());
    }

    // Maps IPP statuses to the operator's words; any other status shows as a four-digit hex code,
    // status 1 giving "0001".
    static QString ippReason(ipp_status_t status) {
        switch (status) {
        case IPP_STATUS_ERROR_NOT_FOUND:
            return QStringLiteral("очередь не найдена");
        case IPP_STATUS_ERROR_NOT_AUTHORIZED:
        case IPP_STATUS_ERROR_FORBIDDEN:
        case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
            return QStringLiteral("нет прав печатать");
        case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
            return QStringLiteral("очередь не принимает задания");
        case IPP_STATUS_ERROR_DOCUMENT_FORMAT_NOT_SUPPORTED:
            return QStringLiteral("очередь не принимает этот формат");
        case IPP_STATUS_ERROR_REQUEST_ENTITY:
            return QStringLiteral("задание слишком велико");
        case IPP_STATUS_ERROR_BUSY:
        case IPP_STATUS_ERROR_TEMPORARY:
            return QStringLiteral("сервер печати занят");
        default:
            return QStringLiteral("сервер печати CUPS отказал (код 0x%1)")
                .arg(int(status), 4, 16, QLatin1Char('0'));
        }
    }

private:
    http_t* http = nullptr;
};

// Builds an ipp URI for the queue with the name percent-encoded; the request still travels over
// whichever connection it is sent on.
QByteArray printerUri(const QString& name) {
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                     "/printers/%s", name.toUtf8().constData());
    // The stack buffer is copied into the returned QByteArray before it goes out of scope.
    return uri;
}

// "203dpi" gives 203, "300x600dpi" gives the horizontal 300; anything else gives 0, meaning
// unknown.
int dpiOf(const QString& choice) {
    static const QRegularExpression resolution(QStringLiteral("^(\\d+)(?:x(\\d+))?dpi$"));
    const auto m = resolution.match(choice);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// "application/vnd.cups-raster 50 rastertolabel" (cupsFilter) or "application/vnd.cups-raster
// application/vnd.zebra 50 rastertolabel" (cupsFilter2): the first word is what the driver reads.
bool readsRaster(const char* filterLine) {
    // The space after the type keeps a longer type name that starts the same way from counting.
    return filterLine && QByteArray(filterLine).trimmed().startsWith("application/vnd.cups-raster ");
}

// Fills takesRaster, a missing dpi and the raster header from the queue's PPD; with no PPD all of
// them stay as they were.
void readPpd(http_t* http, Known& k) {
    const char* file = cupsGetPPD2(http, k.queue.name.toUtf8().constData());
    if (!file)
        return; // a raw queue, or a driverless one without a PPD
    // Parsed into memory first, so the file cupsGetPPD2 named can be removed right after.
    k.ppd.reset(ppdOpenFile(file), PpdCloser());
    unlink(file);
    ppd_file_t* ppd = k.ppd.get();
    if (!ppd)
        return;
    // Marks the defaults so that the Resolution lookup and cupsRasterInterpretPPD below see the
    // driver's default choices.
    ppdMarkDefaults(ppd);
    // Every cupsFilter line and every cupsFilter2 attribute is checked; one raster filter is
    // enough, and once true takesRaster stays true.
    for (int i = 0; i < ppd->num_filters; ++i)
        k.queue.takesRaster = k.queue.takesRaster || readsRaster(ppd->filters[i]);
    for (ppd_attr_t* a = ppdFindAttr(ppd, "cupsFilter2", nullptr); a;
         a = ppdFindNextAttr(ppd, "cupsFilter2", nullptr))
        k.queue.takesRaster = k.queue.takesRaster || readsRaster(a->value);
    // The IPP printer-resolution-default wins; the PPD's Resolution is used only when IPP gave
    // none.
    if (k.queue.dpi == 0)
        if (const ppd_choice_t* marked = ppdFindMarkedChoice(ppd, "Resolution"))
            k.queue.dpi = dpiOf(QString::fromLatin1(marked->choice));
    // cupsRasterInterpretPPD returns 0 on success; the header then holds the driver's page as the
    // PPD's marked defaults describe it.
    k.hasHeader = cupsRasterInterpretPPD(&k.header, ppd, 0, nullptr, nullptr) == 0;
}

// The printer's and the job's state reasons an operator can act on; the rest are the scheduler's own
// bookkeeping ("none", "-report" remarks) and say nothing to the operator.
QString stateReasons(ipp_attribute_t* reasons) {
    // A keyword matches exactly or with a suffix: {"media-jam-error", "paused"} gives "замята
    // бумага, приостановлен", and "media-empty" with "media-needed" says "нет бумаги" once.
    static const QList<std::pair<QByteArray, QString>> words = {
        {"media-empty", QStringLiteral("нет бумаги")},
        {"media-needed", QStringLiteral("нет бумаги")},
        {"media-jam", QStringLiteral("замята бумага")},
        {"paused", QStringLiteral("приостановлен")},
        {"offline", QStringLiteral("принтер не на связи")},
        {"cover-open", QStringLiteral("открыта крышка")},
        {"door-open", QStringLiteral("открыта крышка")},
        {"marker-supply-empty", QStringLiteral("закончилась красящая лента")},
        {"toner-empty", QStringLiteral("закончилась красящая лента")},
        {"shutdown", QStringLiteral("принтер выключен")},
        {"connecting-to-device", QStringLiteral("нет связи с принтером")},
        {"job-canceled-by-user", QStringLiteral("задание отменено")},
        {"job-canceled-by-operator", QStringLiteral("задание отменено")},
        {"job-canceled-at-device", QStringLiteral("задание отменено на принтере")},
        {"aborted-by-system", QStringLiteral("задание прервано сервером печати")},
        {"document-format-error", QStringLiteral("принтер не понял задание")},
        {"printer-stopped", QStringLiteral("принтер остановлен")},
    };
    QStringList said;
    // A missing attribute leaves the list empty and the result an empty string.
    for (int i = 0; reasons && i < ippGetCount(reasons); ++i) {
        const QByteArray keyword = ippGetString(reasons, i, nullptr);
        for (const auto& [word, text] : words)
            if ((keyword == word || keyword.startsWith(word + '-')) && !said.contains(text))
                said << text;
    }
    return said.join(QStringLiteral(", "));
}

// Asks one thing of the scheduler; the answer, or null and the reason.
ipp_t* ask(const Connection& connection, ipp_t* request, const char* resource, QString* error) {
    // The request is consumed on every path: deleted here without a connection, freed by
    // cupsDoRequest otherwise.
    if (!connection.get()) {
        ippDelete(request);
        *error = connection.failure();
        return nullptr;
    }
    ipp_t* response = cupsDoRequest(connection.get(), request, resource);
    // Statuses up to IPP_STATUS_OK_CONFLICTING are the successful range; anything above is a
    // refusal, a null response a lost exchange.
    if (!response || cupsLastError() > IPP_STATUS_OK_CONFLICTING) {
        ippDelete(response);
        *error = response ? Connection::ippReason(cupsLastError()) : connection.failure();
        return nullptr;
    }
    return response;
}

} // namespace

std::optional<CupsClient::Queue> CupsClient::queue(const QString& requested, QString* error) {
    const Connection connection;
    // An empty name asks for the default destination, which opens a second connection of its own.
    const QString name = requested.isEmpty() ? defaultQueueName() : requested;
    if (name.isEmpty()) {
        *error = connection.get() ? QStringLiteral("принтер не найден")
                                  : QStringLiteral("принтер не найден: %1").arg(connection.failure());
        return std::nullopt;
    }

    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 printerUri(name).constData());
    static const char* const wanted[] = {"printer-resolution-default", "printer-is-accepting-jobs",
                                         "printer-state", "printer-state-reasons"};
    // The count 4 must match the entries of `wanted`.
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 4, nullptr, wanted);
    QString why;
    ipp_t* response = ask(connection, request, "/", &why);
    if (!response) {
        // No scheduler at all leaves the printer as unknown as a missing queue does; one that does not
        // answer is named as such.
        if (!connection.get())
            *error = QStringLiteral("принтер «%1» не найден: %2").arg(name, why);
        else if (cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND)
            *error = QStringLiteral("принтер «%1» не найден").arg(name);
        else
            *error = QStringLiteral("принтер «%1»: %2").arg(name, why);
        return std::nullopt;
    }
    Known k;
    k.queue.name = name;
    if (ipp_attribute_t* r = ippFindAttribute(response, "printer-resolution-default", IPP_TAG_RESOLUTION)) {
        int y = 0;
        ipp_res_t units = IPP_RES_PER_INCH;
        const int x = ippGetResolution(r, 0, &y, &units);
        // A resolution per centimetre is turned into dots per inch: 80 per cm gives lround(203.2)
        // = 203.
        k.queue.dpi = units == IPP_RES_PER_CM ? int(std::lround(x * 2.54)) : x;
    }
    ipp_attribute_t* accepting = ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
    // A scheduler that omits the attribute is taken as accepting jobs.
    const bool takesJobs = !accepting || ippGetBoolean(accepting, 0);
    ipp_attribute_t* state = ippFindAttribute(response, "printer-state", IPP_TAG_ENUM);
    const bool stopped = state && ippGetInteger(state, 0) == IPP_PSTATE_STOPPED;
    // Kept even for a working queue, so the caller can show a warning such as no paper while still
    // printing.
    k.queue.problem = stateReasons(ippFindAttribute(response, "printer-state-reasons", IPP_TAG_KEYWORD));
    ippDelete(response);
    // A stopped queue or one that refuses jobs would only pile them up unseen: the job waits here instead.
    if (!takesJobs || stopped) {
        const QString what =
            !takesJobs ? QStringLiteral("не принимает задания") : QStringLiteral("остановлен");
        *error = k.queue.problem.isEmpty()
                     ? QStringLiteral("принтер «%1» %2").arg(name, what)
                     : QStringLiteral("принтер «%1» %2: %3").arg(name, what, k.queue.problem);
        return std::nullopt;
    }
    // A fresh cache entry supplies the whole queue, its dpi included, and only the live problem
    // replaces the cached one.
    QMutexLocker guard(&lock());
    if (const auto found = known().constFind(name);
        found != known().constEnd() && found->age.elapsed() < PpdFreshMs) {
        const QString problem = k.queue.problem;
        k.queue = found->queue;
        k.queue.problem = problem;
        return k.queue;
    }
    // The lock is released for readPpd's network exchange; another thread may insert the same name
    // meanwhile, and the insert below then replaces it.
    guard.unlock();
    readPpd(connection.get(), k);
    k.age.start();
    guard.relock();
    // Stored even when no PPD was found, so a raw queue is not asked for one again within the
    // minute.
    known().insert(name, k);
    return k.queue;
}

// An empty name clears every entry.
void CupsClient::forget(const QString& name) {
    QMutexLocker guard(&lock());
    if (name.isEmpty())
        known().clear();
    else
        known().remove(name);
}

QString CupsClient::defaultQueueName() {
    const Connection connection;
    // A null name asks cupsGetNamedDest for the default destination; with no scheduler or no
    // default the result is an empty string.
    cups_dest_t* dest = connection.get() ? cupsGetNamedDest(connection.get(), nullptr, nullptr) : nullptr;
    const QString name = dest ? QString::fromUtf8(dest->name) : QString();
    cupsFreeDests(dest ? 1 : 0, dest);
    return name;
}

QStringList CupsClient::queueNames() {
    const Connection connection;
    if (!connection.get())
        return {};
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(connection.get(), &dests);
    QStringList names;
    for (int i = 0; i < count; ++i)
        if (!dests[i].instance)
            names << QString::fromUtf8(dests[i].name);
    cupsFreeDests(count, dests);
    return names;
}

// Sends a Print-Job in two steps, the IPP message and then the document, so that its size never
// has to be held in one buffer with the request.
CupsClient::Submitted CupsClient::submit(const QString& queueName, const QString& title, const char* format,
                                         const QByteArray& document, const Options& options) {
    const Connection connection;
    // A refused job drops the cached PPD, so the next queue() asks about the queue anew;
    // maybeTaken is false unless set below.
    const auto refused = [&](const QString& why) {
        forget(queueName);
        return Submitted{QStringLiteral("CUPS не принял задание для «%1»: %2").arg(queueName, why), 0, false};
    };
    if (!connection.get())
        return refused(connection.failure());
    ipp_t* request = ippNewRequest(IPP_OP_PRINT_JOB);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 printerUri(queueName).constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.toUtf8().constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr, format);
    cups_option_t* encoded = nullptr;
    int count = 0;
    for (const auto& [name, value] : options)
        count = cupsAddOption(name.constData(), value.constData(), count, &encoded);
    // The same options go to both groups; cupsEncodeOptions2 puts each one only in the group it
    // belongs to.
    cupsEncodeOptions2(request, count, encoded, IPP_TAG_OPERATION);
    cupsEncodeOptions2(request, count, encoded, IPP_TAG_JOB);
    cupsFreeOptions(count, encoded);

    const QByteArray resource = "/printers/" + queueName.toUtf8();
    // The length is the whole body: the IPP message and the document after it.
    http_status_t http = cupsSendRequest(connection.get(), request, resource.constData(),
                                         ippLength(request) + size_t(document.size()));
    // The document is written only when the scheduler let the body continue.
    if (http == HTTP_STATUS_CONTINUE)
        http = cupsWriteRequestData(connection.get(), document.constData(), size_t(document.size()));
    ipp_t* response =
        http == HTTP_STATUS_CONTINUE ? cupsGetResponse(connection.get(), resource.constData()) : nullptr;
    // cupsSendRequest leaves the request to the caller, unlike cupsDoRequest in ask.
    ippDelete(request);
    // Read at once, before any other call can change the last error.
    const ipp_status_t status = cupsLastError();
    ipp_attribute_t* id = response ? ippFindAttribute(response, "job-id", IPP_TAG_INTEGER) : nullptr;
    const int jobId = id ? ippGetInteger(id, 0) : 0;
    ippDelete(response);
    // When the whole document went out but no answer came, the scheduler may already hold the job,
    // and a resend could print it twice.
    if (!response) {
        Submitted lost = refused(connection.failure());
        lost.maybeTaken = http == HTTP_STATUS_CONTINUE;
        return lost;
    }
    if (status > IPP_STATUS_OK_CONFLICTING)
        return refused(Connection::ippReason(status));
    // A response without job-id gives job 0.
    return {QString(), jobId};
}

// Asks the scheduler for one job's state and turns it into a stage and the operator's words.
CupsClient::JobState CupsClient::jobState(int jobId) {
    const Connection connection;
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/jobs/%d",
                     jobId);
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    static const char* const wanted[] = {"job-state", "job-state-reasons"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, wanted);
    JobState job;
    ipp_t* response = ask(connection, request, "/", &job.reason);
    if (!response)
        return job; // unknown for now: asked again later
    ipp_attribute_t* state = ippFindAttribute(response, "job-state", IPP_TAG_ENUM);
    // A missing state becomes 0, which matches none of the cases below and leaves the stage as it
    // was.
    const int value = state ? ippGetInteger(state, 0) : 0;
    job.reason = stateReasons(ippFindAttribute(response, "job-state-reasons", IPP_TAG_KEYWORD));
    ippDelete(response);
    // Pending, processing and held jobs keep the default stage; a stopped job keeps it too but
    // gets a reason when the scheduler gave none.
    if (value == IPP_JSTATE_COMPLETED)
        job.stage = JobState::Completed;
    else if (value == IPP_JSTATE_CANCELED || value == IPP_JSTATE_ABORTED) {
        job.stage = JobState::Failed;
        if (job.reason.isEmpty())
            job.reason = value == IPP_JSTATE_CANCELED ? QStringLiteral("задание отменено")
                                                      : QStringLiteral("задание прервано");
    } else if (value == IPP_JSTATE_STOPPED && job.reason.isEmpty()) {
        job.reason = QStringLiteral("принтер остановлен");
    }
    return job;
}

// Needs the header queue() cached for this queue; only 1 or 8 bits per colour in the K, W or SW
// colour spaces are written, and an empty result means no raster can be made.
QByteArray CupsClient::rasterJob(const QString& queueName, const QList<LabelBitmap>& labels, int copies) {
    cups_page_header2_t header{};
    {
        QMutexLocker guard(&lock());
        const auto found = known().constFind(queueName);
        if (found == known().constEnd() || !found->hasHeader)
            return {};
        header = found->header;
    }
    const bool eightBits = header.cupsBitsPerColor == 8;
    // K means a set bit is black; in W and SW a set bit is white, so the bits are inverted below.
    const bool blackIsOne = header.cupsColorSpace == CUPS_CSPACE_K;
    const bool whiteIsOne = header.cupsColorSpace == CUPS_CSPACE_W || header.cupsColorSpace == CUPS_CSPACE_SW;
    if ((header.cupsBitsPerColor != 1 && !eightBits) || !(blackIsOne || whiteIsOne) || labels.isEmpty())
        return {};

    QByteArray out;
    out.reserve(labels[0].bits.size() / 4 + 2048);
    // The write callback appends each block to `out` and reports it all written; the pages are
    // compressed as they go.
    cups_raster_t* raster = cupsRasterOpenIO(
        [](void* context, unsigned char* buffer, size_t length) -> ssize_t {
            static_cast<QByteArray*>(context)->append(reinterpret_cast<const char*>(buffer),
                                                      qsizetype(length));
            return ssize_t(length);
        },
        &out, CUPS_RASTER_WRITE_COMPRESSED);
    if (!raster)
        return {};
    for (const LabelBitmap& label : labels) {

        // The label's own size: whole dots for the driver, exact points where the header has room for them.
        const double widthPt = label.width * 72.0 / label.dpi;
        const double heightPt = label.height * 72.0 / label.dpi;
        header.HWResolution[0] = header.HWResolution[1] = unsigned(label.dpi);
        header.PageSize[0] = unsigned(std::lround(widthPt));
        header.PageSize[1] = unsigned(std::lround(heightPt));
        header.cupsPageSize[0] = float(widthPt);
        header.cupsPageSize[1] = float(heightPt);
        header.ImagingBoundingBox[0] = header.ImagingBoundingBox[1] = 0;
        header.ImagingBoundingBox[2] = header.PageSize[0];
        header.ImagingBoundingBox[3] = header.PageSize[1];
        header.cupsImagingBBox[0] = header.cupsImagingBBox[1] = 0;
        header.cupsImagingBBox[2] = float(widthPt);
        header.cupsImagingBBox[3] = float(heightPt);
        header.Margins[0] = header.Margins[1] = 0;
        header.Orientation = CUPS_ORIENT_0;
        header.cupsWidth = unsigned(label.width);
        header.cupsHeight = unsigned(label.height);
        header.cupsBitsPerPixel = header.cupsBitsPerColor;
        header.cupsNumColors = 1;
        header.cupsColorOrder = CUPS_ORDER_CHUNKED;
        // Eight bits take one byte per pixel; one bit takes the bitmap's own row stride, so its
        // rows can be copied whole.
        header.cupsBytesPerLine = eightBits ? unsigned(label.width) : unsigned(label.bytesPerLine());
        // Label drivers make the copies themselves from the page header (the ZPL driver's ^PQ); CUPS makes
        // none for raster, so the job's own copies stay 1.
        header.NumCopies = unsigned(std::max(1, copies));
        if (!cupsRasterWriteHeader2(raster, &header)) {
            cupsRasterClose(raster);
            return {};
        }
        // One row buffer per label, sized to the header's bytes per line so every write matches
        // what the header announced.
        QByteArray line(qsizetype(header.cupsBytesPerLine), '\0');
        auto* pixels = reinterpret_cast<unsigned char*>(line.data());
        for (int y = 0; y < label.height; ++y) {
            if (eightBits) {
                for (int x = 0; x < label.width; ++x)
                    pixels[x] = label.black(x, y) == blackIsOne ? 255 : 0;
            } else {
                // Rows are copied unchanged for K, so the bitmap's set bits are black; W and SW
                // get every byte inverted.
                std::memcpy(pixels, label.row(y), size_t(label.bytesPerLine()));
                if (whiteIsOne)
                    for (unsigned char& byte : std::span(pixels, size_t(label.bytesPerLine())))
                        byte = ~byte;
            }
            cupsRasterWritePixels(raster, pixels, header.cupsBytesPerLine);
        }
    }
    cupsRasterClose(raster);
    return out;
}

// Clears the whole cache first, since its PPDs came from the old server; connections opened
// afterwards on any thread use the new choice.
void CupsClient::useServer(const QString& server) {
    forget(QString());
    QMutexLocker guard(&lock());
    chosenServer() = server.toUtf8();
}
