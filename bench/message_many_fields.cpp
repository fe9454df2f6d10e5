// What a receiver that reads every field of a message of N int32 fields
// ("f0", "f1", ...) spends on it, against the same message received and not
// read, measured in the same run:
// - in this process: the baseline unflattens the message; the receiver
//   unflattens it and then goes through every field by its place and reads
//   it by its name, as a log or the printed form does;
// - across teams: the baseline is answered by the other application at
//   once; the receiver there reads every field and prints the message
//   before it answers.
//
// The figure: the receiver's cost over the baseline's, for 5,000 and for
// 40,000 fields. Unflattening and sending are linear in the message's size,
// so a receiver that is linear too keeps that ratio as the message grows;
// a quadratic one multiplies it by the growth (eight).
#include <chrono>
#include <csignal>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <Application.h>
#include <Message.h>
#include <Messenger.h>

#include "ChildProcess.h"
#include "RegistrarGuard.h"
#include "RunBenchmarksInterleaved.h"
#include "ScriptingRequests.h"
#include "Statistics.h"
#include "TestEnvironment.h"

namespace {

const char* const kPeerSignature = "application/x-vnd.kits-bench-fields";
const uint32 kReadAll = 'rall';
const uint32 kAnswerAtOnce = 'none';

pid_t sPeer = -1;

// Every receipt timed, over all repetitions, by kind and number of fields.
std::map<std::string, std::map<int64, std::vector<double>>> sSamples;


BMessage
ManyFields(uint32 what, int64 count)
{
	BMessage message(what);
	for (int64 i = 0; i < count; i++)
		message.AddInt32(("f" + std::to_string(i)).c_str(), (int32)i);
	return message;
}


// Reads every field of the message, each through its name.
size_t
ReadEveryField(const BMessage& message)
{
	size_t read = 0;
	const char* name;
	type_code type;
	int32 count;
	for (int32 i = 0; message.GetInfo(B_ANY_TYPE, i, &name, &type, &count)
			== B_OK; i++) {
		const void* data;
		ssize_t size;
		for (int32 item = 0; item < count; item++) {
			if (message.FindData(name, type, item, &data, &size) == B_OK)
				read += (size_t)size;
		}
	}
	return read;
}


// The peer: reads every field of what it gets and answers the length of
// the printed form.
class FieldReader : public BApplication {
public:
	FieldReader() : BApplication(kPeerSignature) {}

	void MessageReceived(BMessage* message) override
	{
		BMessage reply(B_REPLY);
		switch (message->what) {
			case kReadAll:
				reply.AddInt64("read", (int64)ReadEveryField(*message));
				reply.AddInt64("printed", (int64)message->ToString().size());
				break;
			case kAnswerAtOnce:
				reply.AddInt64("read", 0);
				break;
			default:
				BApplication::MessageReceived(message);
				return;
		}
		message->SendReply(&reply);
	}
};


[[noreturn]] void
RunPeer()
{
	FieldReader application;
	application.Run();
	_exit(0);
}


template<typename Receive>
void
MeasureEach(benchmark::State& state, const char* kind, Receive receive)
{
	std::vector<double> samples;
	for (auto _ : state) {
		auto start = std::chrono::steady_clock::now();
		if (!receive()) {
			state.SkipWithError("the message did not come through");
			return;
		}
		auto end = std::chrono::steady_clock::now();
		samples.push_back(std::chrono::duration<double, std::micro>(
			end - start).count());
	}
	double median = Median(samples);
	std::vector<double>& all = sSamples[kind][state.range(0)];
	all.insert(all.end(), samples.begin(), samples.end());
	state.counters["median_us"] = median;
	state.counters["us_per_1000_fields"] = median * 1000 / state.range(0);
}


void
ReceiveHere(benchmark::State& state, const char* kind, bool readAll)
{
	std::string flat;
	ManyFields(kReadAll, state.range(0)).Flatten(&flat);
	MeasureEach(state, kind, [&] {
		BMessage received;
		if (received.Unflatten(flat.data(), (ssize_t)flat.size()) != B_OK)
			return false;
		if (readAll)
			benchmark::DoNotOptimize(ReadEveryField(received));
		return true;
	});
}


void
ReceiveInPeer(benchmark::State& state, const char* kind, BMessage message)
{
	BMessenger peer(kPeerSignature, sPeer);
	MeasureEach(state, kind, [&] {
		BMessage reply;
		int64 read;
		return peer.SendMessage(&message, &reply) == B_OK
			&& reply.FindInt64("read", &read) == B_OK;
	});
}


void
BM_HereUnflattenOnly(benchmark::State& state)
{
	ReceiveHere(state, "unflattened only", false);
}


void
BM_HereReadEveryField(benchmark::State& state)
{
	ReceiveHere(state, "read here", true);
}


void
BM_PeerAnswersAtOnce(benchmark::State& state)
{
	ReceiveInPeer(state, "answered at once",
		ManyFields(kAnswerAtOnce, state.range(0)));
}


void
BM_PeerReadsEveryField(benchmark::State& state)
{
	ReceiveInPeer(state, "read by the peer",
		ManyFields(kReadAll, state.range(0)));
}


void
PrintRatios(const char* where, const char* kind, const char* baselineKind)
{
	std::map<int64, std::vector<double>>& baselineSamples
		= sSamples[baselineKind];
	double first = 0;
	for (auto& [count, samples] : sSamples[kind]) {
		double median = Median(samples);
		double baseline = Median(baselineSamples[count]);
		if (baseline <= 0)
			continue;
		double ratio = median / baseline;
		if (first == 0)
			first = ratio;
		printf("%s, %lld fields: every field read %.0f us, %s %.0f us,"
			" ratio %.2f (%.2f times the ratio at the fewest fields)\n", where,
			(long long)count, median, baselineKind, baseline, ratio,
			ratio / first);
	}
}

}	// namespace

// 40,000 fields flatten to about 0.9 MiB, close to the cap of a message.
// Repeated in turns, so that a change of the machine's load during the run
// falls on all alike.
BENCHMARK(BM_HereUnflattenOnly)->Arg(5000)->Arg(40000)->MinTime(0.2)
	->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_HereReadEveryField)->Arg(5000)->Arg(40000)->MinTime(0.2)
	->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PeerAnswersAtOnce)->Arg(5000)->Arg(40000)->MinTime(0.2)
	->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PeerReadsEveryField)->Arg(5000)->Arg(40000)->MinTime(0.2)
	->Repetitions(5)->ReportAggregatesOnly(true);


int
main(int argc, char** argv)
{
	TestEnvironment environment;
	environment.Apply();

	// Forked before this process starts a thread.
	sPeer = fork();
	if (sPeer == 0)
		RunPeer();
	if (!WaitForTeam(sPeer)) {
		fprintf(stderr, "message_many_fields: the peer never answered\n");
		kill(sPeer, SIGKILL);
		return 1;
	}

	RunBenchmarksInterleaved(argc, argv);

	printf("\n");
	PrintRatios("in this process", "read here", "unflattened only");
	PrintRatios("across teams", "read by the peer", "answered at once");

	kill(sPeer, SIGTERM);
	waitpid(sPeer, nullptr, 0);
	RegistrarGuard(environment).Stop();
	return 0;
}
