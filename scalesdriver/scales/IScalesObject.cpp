#include "IScalesObject.h"

#include "CTarvikComLanPort.h"

IScalesObject::IScalesObject()
    : m_pLink(std::make_unique<CTarvikComLanPort>()) {}

IScalesObject::~IScalesObject() {
    m_pLink->Close();
}

void IScalesObject::SetLink(std::unique_ptr<IScalesLink> link) {
    m_pLink->Close();
    m_pLink = std::move(link);
}

ScalesResult IScalesObject::OpenPort(const char* name, int baudRate, IScalesEventSink* sink) {
    m_pEventSink = sink;
    if (name == nullptr)
        return ScalesResult::LinkFailed;
    m_sName = name;
    m_nTcpPort = 0;
    m_nBaudRate = baudRate;
    ScalesResult result = Connect();
    if (!m_bLeaveConnect)
        Disconnect();
    return result;
}

ScalesResult IScalesObject::OpenEthernetPort(const char* host, int tcpPort, IScalesEventSink* sink) {
    m_pEventSink = sink;
    if (host == nullptr)
        return ScalesResult::LinkFailed;
    m_sName = host;
    m_nBaudRate = 0;
    m_nTcpPort = tcpPort;
    ScalesResult result = Connect();
    ReleaseConnection();
    return result;
}

ScalesResult IScalesObject::Connect() {
    Disconnect();
    return m_nTcpPort < 1 ? m_pLink->OpenCom(m_sName) : m_pLink->OpenTcp(m_sName, m_nTcpPort);
}

ScalesResult IScalesObject::ConnectWithLine(int parity, int byteSize, int stopBits) {
    ScalesResult result = IScalesObject::Connect();
    m_pLink->SetBaudRate(m_nBaudRate);
    m_pLink->SetParity(parity);
    m_pLink->SetByteSize(byteSize);
    m_pLink->SetStopBits(stopBits);
    return result;
}

ScalesResult IScalesObject::Disconnect() {
    m_pLink->Close();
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
    return text != nullptr && (m_sNum == text || m_sName == text);
}

ScalesResult IScalesObject::SetNum(const char* num) {
    if (num != nullptr)
        m_sNum = num;
    return ScalesResult::Ok;
}

ScalesResult IScalesObject::SetLeaveConnect(int leaveConnect) {
    m_bLeaveConnect = leaveConnect;
    return ScalesResult::Ok;
}

int IScalesObject::GetLinkState() const {
    return m_pLink->GetLinkState();
}

std::string IScalesObject::EventSource() const {
    if (!m_bEventSourceWithPort)
        return "EventScales";
    return "EventScales:" + m_sName + (m_nTcpPort >= 1 ? ":" + std::to_string(m_nTcpPort) : std::string());
}

ScalesResult IScalesObject::EnsureConnected() {
    if (GetLinkState() == 0)
        return ScalesResult::Ok;
    return Connect();
}

ScalesResult IScalesObject::ReleaseConnection() {
    if (!m_bLeaveConnect)
        Disconnect();
    return ScalesResult::Ok;
}
