/*
 * Implements the base of every scale: it owns the link (the serial/TCP port unless SetLink
 * replaced it) and the connection settings. OpenPort and OpenEthernetPort store the name, the rate
 * or TCP port, and the sink, test the link with Connect, and close it again unless leave-connected
 * is on. Derived types bracket each operation with EnsureConnected and ReleaseConnection, which
 * follow the same setting.
 */
#include "IScalesObject.h"

#include "CTarvikComLanPort.h"

IScalesObject::IScalesObject()
    : m_link(std::make_unique<CTarvikComLanPort>()) {}

IScalesObject::~IScalesObject() {
    m_link->Close();
}

// Closes the old link before the assignment destroys it.
void IScalesObject::SetLink(std::unique_ptr<IScalesLink> link) {
    m_link->Close();
    m_link = std::move(link);
}

ScalesResult IScalesObject::OpenPort(const char* name, int baudRate, IScalesEventSink* sink) {
    m_eventSink = sink;
    if (name == nullptr)
        return ScalesResult::LinkFailed;
    m_name = name;
    // Zeroing the TCP port is what makes Connect choose the serial port.
    m_tcpPort = 0;
    m_baudRate = baudRate;
    ScalesResult result = Connect();
    if (!m_leaveConnect)
        Disconnect();
    return result;
}

ScalesResult IScalesObject::OpenEthernetPort(const char* host, int tcpPort, IScalesEventSink* sink) {
    m_eventSink = sink;
    if (host == nullptr)
        return ScalesResult::LinkFailed;
    m_name = host;
    m_baudRate = 0;
    m_tcpPort = tcpPort;
    ScalesResult result = Connect();
    ReleaseConnection();
    return result;
}

ScalesResult IScalesObject::Connect() {
    Disconnect();
    return m_tcpPort < 1 ? m_link->OpenCom(m_name) : m_link->OpenTcp(m_name, m_tcpPort);
}

ScalesResult IScalesObject::ConnectWithLine(int parity, int byteSize, int stopBits) {
    // Qualified so that a type whose Connect override calls this method does not call itself
    // again.
    ScalesResult result = IScalesObject::Connect();
    m_link->SetBaudRate(m_baudRate);
    m_link->SetParity(parity);
    m_link->SetByteSize(byteSize);
    m_link->SetStopBits(stopBits);
    return result;
}

ScalesResult IScalesObject::Disconnect() {
    m_link->Close();
    return ScalesResult::Ok;
}

ScalesResult IScalesObject::PressT() {
    return ScalesResult::NotSupported;
}

ScalesResult IScalesObject::SetZero() {
    return ScalesResult::NotSupported;
}

ScalesResult IScalesObject::SetPrice(int /*price*/) {
    return ScalesResult::NotSupported;
}

bool IScalesObject::IsMatch(const char* text) const {
    return text != nullptr && (m_num == text || m_name == text);
}

ScalesResult IScalesObject::SetNum(const char* num) {
    if (num != nullptr)
        m_num = num;
    return ScalesResult::Ok;
}

ScalesResult IScalesObject::SetLeaveConnect(int leaveConnect) {
    m_leaveConnect = leaveConnect;
    return ScalesResult::Ok;
}

int IScalesObject::GetLinkState() const {
    return m_link->GetLinkState();
}

std::string IScalesObject::EventSource() const {
    if (!m_eventSourceWithPort)
        return "EventScales";
    // A serial scale on COM3 gives EventScales:COM3; a host named scale1 on TCP port 4001 gives
    // EventScales:scale1:4001.
    return "EventScales:" + m_name + (m_tcpPort >= 1 ? ":" + std::to_string(m_tcpPort) : std::string());
}

ScalesResult IScalesObject::EnsureConnected() {
    // An open link is reused as it stands; only a closed one is reopened.
    if (GetLinkState() == IScalesLink::kLinkOpen)
        return ScalesResult::Ok;
    return Connect();
}

ScalesResult IScalesObject::ReleaseConnection() {
    if (!m_leaveConnect)
        Disconnect();
    return ScalesResult::Ok;
}
