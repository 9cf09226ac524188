#include "CupsClient.h"

#include "LabelBitmap.h"

#include <cups/cups.h>
#include <cups/ppd.h>
#include <cups/raster.h>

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

struct PpdCloser {
    void operator()(ppd_file_t* ppd) const { ppdClose(ppd); }
};

struct Known {
    CupsClient::Queue queue;
    std::shared_ptr<ppd_file_t> ppd;
    cups_page_header2_t header{}; // the driver's page as its PPD's defaults describe it
    bool hasHeader = false;
};

QMutex& lock() {
    static QMutex mutex;
    return mutex;
}

QHash<QString, Known>& known() {
    static QHash<QString, Known> queues;
    return queues;
}

QString& defaultName() {
    static QString name;
    return name;
}

QString lastError() {
    return QString::fromUtf8(cupsLastErrorString());
}

QByteArray printerUri(const QString& name) {
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                     "/printers/%s", name.toUtf8().constData());
    return uri;
}

int dpiOf(const QString& choice) {
    static const QRegularExpression resolution(QStringLiteral("^(\\d+)(?:x(\\d+))?dpi$"));
    const auto m = resolution.match(choice);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// "application/vnd.cups-raster 50 rastertolabel" (cupsFilter) or "application/vnd.cups-raster
// application/vnd.zebra 50 rastertolabel" (cupsFilter2): the first word is what the driver reads.
bool readsRaster(const char* filterLine) {
    return filterLine && QByteArray(filterLine).trimmed().startsWith("application/vnd.cups-raster ");
}

void readPpd(Known& k) {
    const char* file = cupsGetPPD2(CUPS_HTTP_DEFAULT, k.queue.name.toUtf8().constData());
    if (!file)
        return; // a raw queue, or a driverless one without a PPD
    k.ppd.reset(ppdOpenFile(file), PpdCloser());
    unlink(file);
    ppd_file_t* ppd = k.ppd.get();
    if (!ppd)
        return;
    ppdMarkDefaults(ppd);
    for (int i = 0; i < ppd->num_filters; ++i)
        k.queue.takesRaster = k.queue.takesRaster || readsRaster(ppd->filters[i]);
    for (ppd_attr_t* a = ppdFindAttr(ppd, "cupsFilter2", nullptr); a;
         a = ppdFindNextAttr(ppd, "cupsFilter2", nullptr))
        k.queue.takesRaster = k.queue.takesRaster || readsRaster(a->value);
    if (k.queue.dpi == 0)
        if (const ppd_choice_t* marked = ppdFindMarkedChoice(ppd, "Resolution"))
            k.queue.dpi = dpiOf(QString::fromLatin1(marked->choice));
    k.hasHeader = cupsRasterInterpretPPD(&k.header, ppd, 0, nullptr, nullptr) == 0;
}

} // namespace

std::optional<CupsClient::Queue> CupsClient::queue(const QString& requested, QString* error) {
    const QString name = requested.isEmpty() ? defaultQueueName() : requested;
    QMutexLocker guard(&lock());
    if (name.isEmpty()) {
        *error = QStringLiteral("принтер не найден");
        return std::nullopt;
    }
    if (const auto found = known().constFind(name); found != known().constEnd())
        return found->queue;

    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 printerUri(name).constData());
    static const char* const wanted[] = {"printer-resolution-default", "printer-is-accepting-jobs"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, wanted);
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    const ipp_status_t status = cupsLastError();
    if (!response || status > IPP_STATUS_OK_CONFLICTING) {
        ippDelete(response);
        // No scheduler at all leaves the printer as unknown as a missing queue does; the reason follows.
        *error = status == IPP_STATUS_ERROR_NOT_FOUND
                     ? QStringLiteral("принтер «%1» не найден").arg(name)
                     : QStringLiteral("принтер «%1» не найден: CUPS не отвечает (%2)").arg(name, lastError());
        return std::nullopt;
    }
    Known k;
    k.queue.name = name;
    if (ipp_attribute_t* r = ippFindAttribute(response, "printer-resolution-default", IPP_TAG_RESOLUTION)) {
        int y = 0;
        ipp_res_t units = IPP_RES_PER_INCH;
        const int x = ippGetResolution(r, 0, &y, &units);
        k.queue.dpi = units == IPP_RES_PER_CM ? int(std::lround(x * 2.54)) : x;
    }
    ipp_attribute_t* accepting = ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
    const bool takesJobs = !accepting || ippGetBoolean(accepting, 0);
    ippDelete(response);
    if (!takesJobs) {
        *error = QStringLiteral("принтер «%1» не принимает задания").arg(name);
        return std::nullopt;
    }
    readPpd(k);
    known().insert(name, k);
    return k.queue;
}

void CupsClient::forget(const QString& name) {
    QMutexLocker guard(&lock());
    if (name.isEmpty())
        known().clear();
    else
        known().remove(name);
    defaultName().clear();
}

QStringList CupsClient::queueNames() {
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    QStringList names;
    for (int i = 0; i < count; ++i)
        if (!dests[i].instance)
            names << QString::fromUtf8(dests[i].name);
    cupsFreeDests(count, dests);
    return names;
}

QString CupsClient::defaultQueueName() {
    // Asked once for the run (every label would otherwise ask again); a failed job forgets it.
    QMutexLocker guard(&lock());
    if (!defaultName().isEmpty())
        return defaultName();
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    defaultName() = dest ? QString::fromUtf8(dest->name) : QString();
    cupsFreeDests(dest ? 1 : 0, dest);
    return defaultName();
}

QString CupsClient::submit(const QString& queueName, const QString& title, const char* format,
                           const QByteArray& document, const Options& options) {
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
    cupsEncodeOptions2(request, count, encoded, IPP_TAG_OPERATION);
    cupsEncodeOptions2(request, count, encoded, IPP_TAG_JOB);
    cupsFreeOptions(count, encoded);

    const QByteArray resource = "/printers/" + queueName.toUtf8();
    // The length is the whole body: the IPP message and the document after it.
    http_status_t http = cupsSendRequest(CUPS_HTTP_DEFAULT, request, resource.constData(),
                                         ippLength(request) + size_t(document.size()));
    if (http == HTTP_STATUS_CONTINUE)
        http = cupsWriteRequestData(CUPS_HTTP_DEFAULT, document.constData(), size_t(document.size()));
    ipp_t* response =
        http == HTTP_STATUS_CONTINUE ? cupsGetResponse(CUPS_HTTP_DEFAULT, resource.constData()) : nullptr;
    ippDelete(request);
    const ipp_status_t status = cupsLastError();
    ippDelete(response);
    if (http != HTTP_STATUS_CONTINUE || !response || status > IPP_STATUS_OK_CONFLICTING) {
        forget(queueName);
        return QStringLiteral("CUPS не принял задание для «%1»: %2").arg(queueName, lastError());
    }
    return {};
}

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
    const bool blackIsOne = header.cupsColorSpace == CUPS_CSPACE_K;
    const bool whiteIsOne = header.cupsColorSpace == CUPS_CSPACE_W || header.cupsColorSpace == CUPS_CSPACE_SW;
    if ((header.cupsBitsPerColor != 1 && !eightBits) || !(blackIsOne || whiteIsOne) || labels.isEmpty())
        return {};

    QByteArray out;
    out.reserve(labels[0].bits.size() / 4 + 2048);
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
        header.cupsBytesPerLine = eightBits ? unsigned(label.width) : unsigned(label.bytesPerLine());
        // Label drivers make the copies themselves from the page header (the ZPL driver's ^PQ); CUPS makes
        // none for raster, so the job's own copies stay 1.
        header.NumCopies = unsigned(std::max(1, copies));
        if (!cupsRasterWriteHeader2(raster, &header)) {
            cupsRasterClose(raster);
            return {};
        }
        QByteArray line(qsizetype(header.cupsBytesPerLine), '\0');
        auto* pixels = reinterpret_cast<unsigned char*>(line.data());
        for (int y = 0; y < label.height; ++y) {
            if (eightBits) {
                for (int x = 0; x < label.width; ++x)
                    pixels[x] = label.black(x, y) == blackIsOne ? 255 : 0;
            } else {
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

void CupsClient::useServer(const QString& server) {
    forget(QString());
    cupsSetServer(server.isEmpty() ? nullptr : server.toUtf8().constData());
}
