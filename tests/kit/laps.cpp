/*
 * Builds lap data for tests. At turns a civil date and time into a DateTime day count, MakeSample
 * fills one Sample, and StraightLap makes evenly spaced samples heading east along one latitude.
 * LapBytes encodes samples with EncodeSample into fixed-size lap-file records.
 */
#include "tests/kit/laps.h"

DateTime At(int year, int month, int day, int hour, int minute, int second, int msec) {
    const std::int64_t days = DaysFromCivil(year, month, day) + kUnixEpochDay;
    // For example, 10:00:00.000 is 36,000,000 ms, which adds 36,000,000 / 86,400,000 = 0.41666… of
    // a day.
    const std::int64_t msOfDay = ((hour * 60L + minute) * 60 + second) * 1000 + msec;
    return static_cast<double>(days) + static_cast<double>(msOfDay) / 86'400'000.0;
}

Sample MakeSample(DateTime dateTime, Extended lat, Extended lon, Extended speed,
                  Extended elapsedSec, Extended heading) {
    Sample s;
    s.dateTime = dateTime;
    s.lat = lat;
    s.lon = lon;
    s.speed = speed;
    s.elapsedSec = elapsedSec;
    // elapsed holds the same span as elapsedSec, in days.
    s.elapsed = static_cast<double>(elapsedSec / 86400);
    s.heading = heading;
    return s;
}

std::vector<Sample> StraightLap(DateTime start, int count, double stepSeconds, Extended speed) {
    std::vector<Sample> samples;
    for (int i = 0; i < count; ++i) {
        const double t = i * stepSeconds;
        // Each step moves 1e-5 degree east at latitude 35.
        Sample s = MakeSample(start + t / 86400.0, 35.0L, 139.0L + i * 1e-5L, speed, t);
        // Distance treats speed as per hour: for example, 36 over 10 s gives 36 × 10 / 3600 = 0.1
        // km.
        s.distKm = static_cast<Extended>(speed) * t / 3600;
        s.satCount = 9;
        samples.push_back(s);
    }
    return samples;
}

std::string LapBytes(const std::vector<Sample>& samples) {
    // The buffer is zero-filled with one record per sample, so no samples give an empty string.
    std::string bytes(samples.size() * kLapRecordSize, '\0');
    for (std::size_t k = 0; k < samples.size(); ++k)
        EncodeSample(samples[k],
                     reinterpret_cast<unsigned char*>(bytes.data()) + k * kLapRecordSize);
    return bytes;
}

Lap LapOf(std::vector<Sample> samples) {
    Lap lap;
    lap.samples = std::move(samples);
    return lap;
}
