#pragma once
// Where a HART reply ends, judged from its own header: the serial transport
// ends an answer as soon as it holds a complete, good reply to the request it
// sent, instead of waiting for the line to fall silent. Only what the reply's
// reader accepts counts: an acknowledge frame (delimiter 0x06 or 0x86) behind
// at least two preambles, with the request's address and command and a good
// check byte, wherever it starts (junk, other frames or a damaged one in front
// of it are passed over); what follows it is not its.
#include <cstdint>

class THARTAnswerEnd {
public:
    struct TScan {
        // The bytes hold a complete, good reply; it ends at End (bytes behind
        // it are not part of it).
        bool Complete = false;
        int End = 0;
        // Bytes still to come before the reply could be complete, counted from
        // its header once that is in (before it, as for five preambles); 0
        // when no reply is under way (noise, stray bytes, a damaged reply).
        int Need = 0;
        // Need is the rest of a reply whose header is in: once that many more
        // bytes are there, the reply is complete or damaged.
        bool Exact = false;
        // The bytes hold a whole reply of the request's address and command
        // with a wrong check byte (and no good one).
        bool Damaged = false;
    };

    // Takes the request as sent (preambles included); false, and no early end
    // of answers, for bytes that are no HART request frame.
    bool SetRequest(const uint8_t* frame, int count);
    void Clear() { FActive = false; }
    bool Active() const { return FActive; }

    TScan Scan(const uint8_t* data, int count) const;
    // The bytes may hold the request's reply: a frame of the reply's kind with
    // its address and command, or one whose header is not all in yet.
    bool MayHoldReply(const uint8_t* data, int count) const;
    // Where whole, good replies to other requests (another address or command)
    // end, when they are all the bytes hold but the beginning of a further
    // frame that cannot be the request's reply: the answer to those requests
    // ends there, and what follows begins the next one. 0 when there is no
    // such end.
    int OtherRepliesEnd(const uint8_t* data, int count) const;
    // The bytes hold the request's reply (whole, damaged or under way) or may
    // be beginning it: they end in no more preambles than a reply sends
    // before its delimiter. Noise and a long run of preambles do not.
    bool MayHoldOrBeginReply(const uint8_t* data, int count) const;
    // Characters still due of a frame of any kind (request, reply, burst)
    // under way at the end of the bytes: its rest once its header is in, the
    // least tail behind a header not all in; 0 when none is under way. Whole
    // frames are passed over, junk behind preambles and damaged frames byte
    // by byte.
    static int FrameRestOnLine(const uint8_t* data, int count);
    // Bytes of a reply with the usual preambles up to its header and the
    // least tail: once that many are in, Scan knows how long the reply is.
    int HeaderReach() const;

private:
    bool Matches(const uint8_t* frame) const;

    bool FActive = false;
    bool FLong = false;
    uint8_t FAddress[5] {};
    uint8_t FCommand = 0;
};
